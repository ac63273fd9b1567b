// The real window's back end on SDL2, made by the windowed program after
// SDL's video subsystem is up. Only kit/ includes this header.
#pragma once

#include "kit/internal.hpp"

#include <memory>

namespace s3d::detail {

// Makes the window (640 x 480, high-DPI aware), hidden until its first size
// change or presented frame shows it centred; nullptr with a message on
// standard error when SDL cannot make it.
std::unique_ptr<Backend> makeWindowBackend();

}  // namespace s3d::detail
