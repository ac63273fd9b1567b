// Effect groups: a group owns short-lived effects and calls each once per
// update with its age in seconds on the kit's clock. Pausing stops the ages
// (effects are still drawn), and nothing lives longer than ten seconds.
#include "kit/s3d.hpp"

namespace s3d {

namespace {
constexpr double kMaxAgeSeconds = 10.0;
}

Effect::~Effect() { clear(); }

void Effect::add(IEffect* effect) {
    if (effect == nullptr) return;
    std::unique_ptr<IEffect> owned(effect);
    if (paused_) return;  // a paused group takes nothing: the effect is destroyed here
    items_.push_back(Item{std::move(owned), 0.0, clockSeconds()});
}

void Effect::update() {
    const double now = clockSeconds();
    // Effects added by an update wait for the next one. Items are reached by
    // index because an update may add to this group.
    const size_t n = items_.size();
    for (size_t i = 0; i < n && i < items_.size(); ++i) {
        Item& item = items_[i];
        if (!paused_) item.age += now - item.lastClock;
        item.lastClock = now;
        if (item.age > kMaxAgeSeconds) {
            item.effect.reset();
            continue;
        }
        IEffect* effect = item.effect.get();
        const double age = item.age;
        if (!effect->update(age) && i < items_.size()) items_[i].effect.reset();
    }
    std::erase_if(items_, [](const Item& item) { return item.effect == nullptr; });
}

void Effect::pause() {
    if (paused_) return;
    // The time up to the pause still counts.
    const double now = clockSeconds();
    for (auto& item : items_) {
        item.age += now - item.lastClock;
        item.lastClock = now;
    }
    paused_ = true;
}

void Effect::resume() {
    if (!paused_) return;
    // The paused time does not count: ages run on from where they stood.
    const double now = clockSeconds();
    for (auto& item : items_) item.lastClock = now;
    paused_ = false;
}

void Effect::clear() { items_.clear(); }

}  // namespace s3d
