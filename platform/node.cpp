#include "platform/node.hpp"

#include <algorithm>
#include <unordered_map>

#include "platform/app.hpp"
#include "platform/control.hpp"
#include "platform/loop.hpp"

namespace tw {

namespace {

// Members of each group, in order of joining.
// The registries are never destroyed: nodes that outlive main() still leave them.
std::unordered_map<std::string, std::vector<Node*>>& group_registry() {
    static auto* groups = new std::unordered_map<std::string, std::vector<Node*>>;
    return *groups;
}

struct PendingChange {
    Node* node;
    std::weak_ptr<void> alive;
    Node* new_parent;  // nullptr: free
    std::weak_ptr<void> parent_alive;
};

std::vector<PendingChange>& pending_changes() {
    static auto* list = new std::vector<PendingChange>;
    return *list;
}

void schedule_tree_changes() {
    // One deferred call per queued change; all but the first find nothing to do.
    Loop::get().defer([] { Node::apply_tree_changes(); });
}

void notify_layout(Node* parent) {
    if (auto* c = dynamic_cast<Control*>(parent)) c->queue_layout();
}

}  // namespace

Node::Node() = default;

Node::~Node() {
    if (inside_) tree_exiting.emit();
    // Children go first, while this node's base is still whole.
    auto kids = std::move(children_);
    children_.clear();
    for (auto& k : kids) k->parent_ = nullptr;
    kids.clear();
    for (auto& g : groups_) {
        auto& reg = group_registry();
        auto it = reg.find(g);
        if (it == reg.end()) continue;
        std::erase(it->second, this);
        if (it->second.empty()) reg.erase(it);
    }
}

Node* Node::add_child(std::unique_ptr<Node> child) {
    if (!child) return nullptr;
    Node* c = child.get();
    c->parent_ = this;
    children_.push_back(std::move(child));
    child_added(c);
    if (inside_) c->propagate_enter();
    queue_redraw();
    return c;
}

std::unique_ptr<Node> Node::take_child(Node* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const auto& p) { return p.get() == child; });
    if (it == children_.end()) return nullptr;
    if (child->inside_) child->propagate_exit();
    // The exit notifications may have changed the list: look again.
    it = std::find_if(children_.begin(), children_.end(),
                      [&](const auto& p) { return p.get() == child; });
    if (it == children_.end()) return nullptr;
    std::unique_ptr<Node> out = std::move(*it);
    children_.erase(it);
    out->parent_ = nullptr;
    child_removed(child);
    queue_redraw();
    return out;
}

void Node::reparent_deferred(Node* new_parent) {
    if (!new_parent) return;
    pending_changes().push_back({this, lifetime_.weak(), new_parent, new_parent->lifetime_.weak()});
    schedule_tree_changes();
}

void Node::queue_free() {
    if (queued_free_) return;
    queued_free_ = true;
    pending_changes().push_back({this, lifetime_.weak(), nullptr, {}});
    schedule_tree_changes();
}

void Node::apply_tree_changes() {
    auto& pending = pending_changes();
    while (!pending.empty()) {
        auto batch = std::move(pending);
        pending.clear();
        for (auto& ch : batch) {
            if (ch.alive.expired()) continue;
            Node* n = ch.node;
            if (!ch.new_parent) {
                if (Node* p = n->parent_) {
                    // Destroyed here, as the unique_ptr goes out of scope.
                    auto owned = p->take_child(n);
                }
                continue;
            }
            if (ch.parent_alive.expired() || n->queued_free_) continue;
            Node* target = ch.new_parent;
            if (target == n || n->is_ancestor_of(target) || target == n->parent_) continue;
            // A parent on its way out would take the node with it.
            bool doomed = false;
            for (Node* t = target; t; t = t->parent_) doomed = doomed || t->queued_free_;
            if (doomed) continue;
            Node* old = n->parent_;
            if (!old) continue;  // not owned by the tree: nobody to take it from
            auto owned = old->take_child(n);
            if (owned) target->add_child(std::move(owned));
        }
    }
}

void Node::clear_children() {
    auto kids = std::move(children_);
    children_.clear();
    for (auto& k : kids)
        if (k->inside_) k->propagate_exit();
    for (auto& k : kids) {
        k->parent_ = nullptr;
        child_removed(k.get());
    }
    kids.clear();
    queue_redraw();
}

void Node::move_child(Node* child, size_t index) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const auto& p) { return p.get() == child; });
    if (it == children_.end()) return;
    auto owned = std::move(*it);
    children_.erase(it);
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(owned));
    notify_layout(this);
    queue_redraw();
}

void Node::raise() {
    if (parent_) parent_->move_child(this, parent_->children_.size());
}

void Node::draw_order(std::vector<Node*>& out) const {
    out.clear();
    out.reserve(children_.size());
    bool sorted = true;
    for (auto& c : children_) {
        if (!out.empty() && c->z_index < out.back()->z_index) sorted = false;
        out.push_back(c.get());
    }
    if (!sorted)
        std::stable_sort(out.begin(), out.end(),
                         [](Node* a, Node* b) { return a->z_index < b->z_index; });
}

Node* Node::find(std::string_view n) const {
    for (auto& c : children_) {
        if (c->name == n) return c.get();
        if (Node* f = c->find(n)) return f;
    }
    return nullptr;
}

bool Node::is_ancestor_of(const Node* other) const {
    for (const Node* p = other ? other->parent_ : nullptr; p; p = p->parent_)
        if (p == this) return true;
    return false;
}

bool Node::is_inside_tree() const { return inside_; }

void Node::propagate_enter() {
    if (inside_) return;
    inside_ = true;
    refresh_awake();
    on_enter_tree();
    tree_entered.emit();
    // By index: a slot may add children (which then enter on their own).
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->propagate_enter();
}

void Node::propagate_exit() {
    if (!inside_) return;
    on_exit_tree();
    tree_exiting.emit();
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->propagate_exit();
    inside_ = false;
    refresh_awake();
    if (App* app = App::current())
        if (auto* c = dynamic_cast<Control*>(this)) app->control_removed(c);
}

// --- Groups --------------------------------------------------------------------

void Node::add_to_group(const std::string& group) {
    if (in_group(group)) return;
    groups_.push_back(group);
    group_registry()[group].push_back(this);
}

void Node::remove_from_group(const std::string& group) {
    auto it = std::find(groups_.begin(), groups_.end(), group);
    if (it == groups_.end()) return;
    groups_.erase(it);
    auto& reg = group_registry();
    auto r = reg.find(group);
    if (r == reg.end()) return;
    std::erase(r->second, this);
    if (r->second.empty()) reg.erase(r);
}

bool Node::in_group(const std::string& group) const {
    return std::find(groups_.begin(), groups_.end(), group) != groups_.end();
}

Node* Node::first_in_group(const std::string& group) {
    auto& reg = group_registry();
    auto it = reg.find(group);
    return it == reg.end() || it->second.empty() ? nullptr : it->second.front();
}

std::vector<Node*> Node::nodes_in_group(const std::string& group) {
    auto& reg = group_registry();
    auto it = reg.find(group);
    return it == reg.end() ? std::vector<Node*>{} : it->second;
}

// --- Properties -------------------------------------------------------------------

void Node::set_visible(bool v) {
    if (visible_ == v) return;
    const bool was_on_screen = awake_;
    visible_ = v;
    refresh_awake();
    if (was_on_screen || awake_) Loop::get().request_redraw();
    // Containers skip hidden children: their parent lays out again.
    notify_layout(parent_);
    visibility_changed.emit(v);
}

void Node::refresh_awake(bool deep) {
    const bool awake = inside_ && visible_ && !suspended_ && (!parent_ || parent_->awake_);
    const bool ambient = ambient_self_ || (parent_ && parent_->ambient_);
    const bool woke = awake != awake_;
    if (!woke && ambient == ambient_ && !deep) return;
    awake_ = awake;
    ambient_ = ambient;
    // By index: a listener may add children (they take their state as they enter).
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->refresh_awake(deep);
    if (woke) awake_changed.emit(awake);
}

void Node::set_ambient(bool on) {
    if (on == ambient_self_) return;
    ambient_self_ = on;
    refresh_awake();
}

void Node::set_suspended(bool s) {
    if (s == suspended_) return;
    suspended_ = s;
    refresh_awake();
}

bool Node::is_visible_in_tree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

Transform2D Node::local_transform() const {
    // translate(position + pivot) * rotate * skew * scale * translate(-pivot),
    // multiplied out: the linear part M = R * K * S, then t = pos + pivot - M * pivot.
    float cs = 1, sn = 0;
    if (rotation != 0) cs = std::cos(rotation), sn = std::sin(rotation);
    float k = skew != 0 ? std::tan(skew) : 0.f;
    // R * K = [cs, -sn; sn, cs] * [1, k; 0, 1] = [cs, cs*k - sn; sn, sn*k + cs]
    float rk_a = cs, rk_b = sn, rk_c = cs * k - sn, rk_d = sn * k + cs;
    Transform2D m{rk_a * scale.x, rk_b * scale.x, rk_c * scale.y, rk_d * scale.y, 0, 0};
    Vec2 mp = m.apply_vector(pivot);
    m.tx = position.x + pivot.x - mp.x;
    m.ty = position.y + pivot.y - mp.y;
    return m;
}

Transform2D Node::global_transform() const {
    Transform2D t = local_transform();
    for (const Node* p = parent_; p; p = p->parent_) t = p->local_transform() * t;
    return t;
}

void Node::set_process(bool on) {
    if (on == processing_) return;
    processing_ = on;
    if (!on) {
        process_conn_.disconnect();
        return;
    }
    // The Connection is a member: the callback ends with the node. It runs
    // only while the node is awake, and each run is a visible change.
    process_conn_ = Loop::get().on_frame(
        [this](double dt) {
            process(dt);
            queue_redraw();
        },
        [this] { return queued_free_ ? Motion::None : motion_demand(); });
}

void Node::queue_redraw() {
    if (awake_) Loop::get().request_redraw();
}

bool Node::take_redraw_request() { return Loop::get().take_redraw_request(); }

}  // namespace tw
