#pragma once
// The alliance screen's view for a member: the banner header, the three
// sub-view buttons (members, help, chat), the body of the sub-view chosen and
// the leave button. It is built whole from what the screen holds and rebuilt
// whole after every refresh, reload and switch; presses go to the screen.

#include <string_view>

#include "platform/containers.hpp"
#include "platform/json.hpp"

namespace tw {

class AllianceChatView;
class AllianceScreen;
class Button;

class AllianceHome : public VBox {
  public:
    static constexpr float HEADER_EMBLEM = 72;
    static constexpr float MEMBER_MARK = 40;
    static constexpr float HEADER_DARKEN = 0.25f;
    static constexpr float HEADER_BORDER_LIGHTEN = 0.2f;

    explicit AllianceHome(AllianceScreen& screen);

    Button& tab_button(std::string_view sub_view) const;
    Button& leave_button() const { return *leave_; }
    // The sub-view's own parts; nullptr when another sub-view is shown.
    Button* help_all_button() const { return help_all_; }
    AllianceChatView* chat_view() const { return chat_; }
    // The requests help-all helps: those the player may help, as the view was built.
    const Json& eligible() const { return eligible_; }

  private:
    void build_header();
    void build_tabs();
    void build_members(VBox& body);
    void build_help(VBox& body);

    AllianceScreen& screen_;
    Button* tabs_[3] = {};
    Button* leave_ = nullptr;
    Button* help_all_ = nullptr;
    AllianceChatView* chat_ = nullptr;
    Json eligible_ = Json::array();
};

}  // namespace tw
