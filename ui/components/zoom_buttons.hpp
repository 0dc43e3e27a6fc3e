#pragma once
// Two round buttons, + above −, for zooming a world without a pinch (a mouse,
// one hand). The screen that shows them decides what a step does.

#include "platform/containers.hpp"
#include "platform/signal.hpp"

namespace tw {

class Button;

class ZoomButtons : public VBox {
  public:
    static constexpr float SIZE = 96;
    // What one press multiplies the zoom by (− divides by it).
    static constexpr float STEP = 1.25f;

    ZoomButtons();

    Signal<> zoom_in;
    Signal<> zoom_out;

    Button& in_button() const { return *in_; }
    Button& out_button() const { return *out_; }

  private:
    Button* in_ = nullptr;
    Button* out_ = nullptr;
};

}  // namespace tw
