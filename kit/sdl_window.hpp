// The real window's back end on SDL2, made by the windowed program after
// SDL's video subsystem is up. Only kit/ includes this header.
#pragma once

#include "kit/internal.hpp"

#include <memory>

namespace s3d::detail {

// Opens the window (640 x 480, centred, high-DPI aware); nullptr with a
// message on standard error when SDL cannot make it.
std::unique_ptr<Backend> makeWindowBackend();

}  // namespace s3d::detail
