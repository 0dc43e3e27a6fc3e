// The scene tree: ownership, deferred frees and re-parenting, tree
// notifications, groups, lookup by name, visibility and transforms.
#include "platform/node.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/app.hpp"
#include "platform/loop.hpp"
#include "tests/support/headless_app.hpp"

namespace tw {
namespace {

// The app's root owns the nodes added under it, so the raw pointers in these tests are borrowed
// and go bad once a node is freed. The loop is reset in TearDown, before the app member is
// destroyed. If the app cannot open, the fatal check in SetUp keeps the test body from running.
class NodeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(test::open_headless_app(app, 108, 192));
    }
    void TearDown() override { Loop::get().reset(); }
    App app;
};

// A node that counts what it sees and can be told to free itself from inside a callback.
struct Probe : Node {
    int* processed;
    // The counter lives outside the node, so it can still be read after the node is gone.
    explicit Probe(int* p) : processed(p) { set_process(true); }
    void process(double) override { ++*processed; }
};

TEST_F(NodeTest, NodeFreedInsideItsOwnCallbackIsGoneAndNothingItOwnsRunsAgain) {
    int processed = 0, timer_fired = 0, after_runs = 0, signal_runs = 0;
    auto* panel = app.root().add<Probe>(&processed);
    panel->name = "panel";
    // The signal belongs to the test and outlives the panel; the handler is tied to the panel's
    // lifetime and must fall away with it.
    Signal<> button_pressed;
    // The panel's own button handler frees the panel.
    button_pressed.connect(panel->lifetime(), [&] {
        ++signal_runs;
        panel->queue_free();
        EXPECT_TRUE(panel->is_queued_for_free());
        EXPECT_EQ(app.root().find("panel"), panel);  // still there until the fixed point
    });
    auto* timer = new Timer(0.05);
    // The timer also outlives the panel and keeps running with its connection held. The guard is
    // what stops the callback once the panel's lifetime has ended.
    auto tc = timer->timeout.connect(guarded(panel->lifetime(), [&] { ++timer_fired; }));
    timer->start();
    Loop::get().after(0.5, panel->lifetime(), [&] { ++after_runs; });

    app.frame(0.016);
    EXPECT_EQ(processed, 1);
    button_pressed.emit();
    // The panel is queued but not yet destroyed, so its handler runs again and queues it a second
    // time.
    button_pressed.emit();  // a second press before the frame: still safe
    EXPECT_EQ(signal_runs, 2);
    app.frame(0.016);
    EXPECT_EQ(app.root().find("panel"), nullptr);
    int fired_before = timer_fired;
    // Sixty frames of 0.016 s make 0.96 s, past both the 0.05 s timer and the 0.5 s delay, so
    // either would show up if it were still attached.
    for (int i = 0; i < 60; ++i) app.frame(0.016);
    button_pressed.emit();
    EXPECT_EQ(processed, 1);  // queued for free: process() stopped in the same frame
    EXPECT_EQ(timer_fired, fired_before);
    EXPECT_EQ(after_runs, 0);
    EXPECT_EQ(signal_runs, 2);
    delete timer;
}

TEST_F(NodeTest, FreesAreAppliedAtTheEndOfALoopStepToo) {
    Node* child = app.root().add<Node>();
    child->name = "c";
    child->queue_free();
    child->queue_free();  // twice is harmless
    // No app frame runs here; the loop step alone has to apply the queue.
    Loop::get().step(0.01);
    EXPECT_EQ(app.root().find("c"), nullptr);
}

TEST_F(NodeTest, FreeingAParentAndItsChildInOneFrame) {
    Node* parent = app.root().add<Node>();
    Node* child = parent->add<Node>();
    // The parent owns the child and takes it along when freed, so two queued frees meet on one
    // node and it must still be destroyed only once.
    child->queue_free();
    parent->queue_free();
    app.frame(0.016);
    EXPECT_TRUE(app.root().children().empty());
}

TEST_F(NodeTest, DeferredReparentMovesAtTheFixedPointAndKeepsTheNode) {
    Node* a = app.root().add<Node>();
    Node* b = app.root().add<Node>();
    Node* n = a->add<Node>();
    n->name = "moving";
    int entered = 0, exiting = 0;
    auto c1 = n->tree_entered.connect([&] { ++entered; });
    auto c2 = n->tree_exiting.connect([&] { ++exiting; });
    n->reparent_deferred(b);
    // Until the fixed point the old parent stays in place, so code running in the same frame sees
    // an unchanged tree.
    EXPECT_EQ(n->parent(), a);
    app.frame(0.016);
    EXPECT_EQ(n->parent(), b);
    EXPECT_EQ(b->find("moving"), n);
    // A move counts as leaving the tree and entering it again, once each, although both parents
    // are inside it.
    EXPECT_EQ(exiting, 1);
    EXPECT_EQ(entered, 1);

    // Moving under its own descendant, or under a parent freed meanwhile, does nothing.
    Node* inner = n->add<Node>();
    // Carried out, this would make a cycle cut off from the root.
    n->reparent_deferred(inner);
    Node* doomed = app.root().add<Node>();
    n->reparent_deferred(doomed);
    // Queued after the move was requested. If the move still went ahead, n would be destroyed
    // together with its new parent.
    doomed->queue_free();
    app.frame(0.016);
    EXPECT_EQ(n->parent(), b);
}

TEST_F(NodeTest, TreeNotificationsAndInsideFlag) {
    auto detached = std::make_unique<Node>();
    Node* kid = detached->add<Node>();
    std::vector<std::string> log;
    auto c1 = kid->tree_entered.connect([&] { log.push_back("enter"); });
    auto c2 = kid->tree_exiting.connect([&] { log.push_back("exit"); });
    // Having a parent is not enough: the flag asks whether the chain leads up to an app's root.
    EXPECT_FALSE(kid->is_inside_tree());
    // Only the top node is handed over, but its descendants are notified too. add_child() takes
    // ownership and returns a plain pointer; take_child() gives the ownership back.
    Node* attached = app.root().add_child(std::move(detached));
    EXPECT_TRUE(kid->is_inside_tree());
    auto back = app.root().take_child(attached);
    EXPECT_FALSE(kid->is_inside_tree());
    // Destroying a subtree that has already left the tree adds no second "exit" to the log.
    back.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "exit"}));
}

TEST_F(NodeTest, GroupsFindMembersAndForgetDestroyedOnes) {
    // The lookup is static and names no tree, so a member left behind by another test would show
    // up here.
    EXPECT_EQ(Node::first_in_group("main_shell"), nullptr);
    Node* shell = app.root().add<Node>();
    shell->add_to_group("main_shell");
    // Joining twice still makes one member, as the size below shows.
    shell->add_to_group("main_shell");
    EXPECT_EQ(Node::first_in_group("main_shell"), shell);
    EXPECT_EQ(Node::nodes_in_group("main_shell").size(), 1u);
    EXPECT_TRUE(shell->in_group("main_shell"));
    shell->queue_free();
    app.frame(0.016);
    // Destruction has to take the node out of the group, or the lookup would return a dangling
    // pointer.
    EXPECT_EQ(Node::first_in_group("main_shell"), nullptr);
}

TEST_F(NodeTest, FindSearchesDescendantsDepthFirst) {
    Node* a = app.root().add<Node>();
    a->name = "a";
    Node* deep = a->add<Node>()->add<Node>();
    deep->name = "target";
    Node* b = app.root().add<Node>();
    b->name = "target";
    // The match two levels down under "a" wins over the direct child b, because the whole subtree
    // of "a" is searched first. A search level by level would return b.
    EXPECT_EQ(app.root().find("target"), deep);
    EXPECT_EQ(app.root().find("missing"), nullptr);
    EXPECT_TRUE(a->is_ancestor_of(deep));
    EXPECT_FALSE(b->is_ancestor_of(deep));
}

TEST_F(NodeTest, VisibilityAndDrawOrder) {
    Node* p = app.root().add<Node>();
    Node* c = p->add<Node>();
    int changes = 0;
    auto conn = p->visibility_changed.connect([&](bool) { ++changes; });
    p->hide();
    p->hide();
    EXPECT_EQ(changes, 1);
    // visible() is the node's own flag and ignores the hidden parent; is_visible_in_tree() takes
    // the ancestors into account.
    EXPECT_TRUE(c->visible());
    EXPECT_FALSE(c->is_visible_in_tree());

    Node* x = p->add<Node>();
    Node* y = p->add<Node>();
    x->z_index = 5;
    std::vector<Node*> order;
    // Siblings come in child order except where z_index differs: c and y are at the default and x,
    // raised to 5, goes last. The parent does not list itself, and its being hidden does not empty
    // the list.
    p->draw_order(order);
    EXPECT_EQ(order, (std::vector<Node*>{c, y, x}));
    // Raising changes the place among the siblings, so the child list goes from c, x, y to x, y,
    // c.
    c->raise();
    EXPECT_EQ(p->children().back().get(), c);
}

TEST_F(NodeTest, TransformComposesAboutThePivot) {
    Node* parent = app.root().add<Node>();
    parent->position = {100, 50};
    parent->scale = {2, 2};
    Node* child = parent->add<Node>();
    child->position = {10, 0};
    child->pivot = {5, 5};
    child->rotation = std::numbers::pi_v<float> / 2;
    // The pivot itself does not move under rotation.
    Vec2 p = child->to_global({5, 5});
    // The pivot (5,5) plus the position (10,0) is (15,5) in the parent; doubled and moved by
    // (100,50) it lands on (130,60).
    EXPECT_NEAR(p.x, 100 + 2 * 15, 1e-3);
    EXPECT_NEAR(p.y, 50 + 2 * 5, 1e-3);
    // (6,5) is one unit right of the pivot; after a quarter turn (y down) it is one unit below.
    Vec2 q = child->to_global({6, 5});
    // The offset (1,0) from the pivot turns into (0,1), giving (15,6) in the parent and (130,62)
    // globally.
    EXPECT_NEAR(q.x, 130, 1e-3);
    EXPECT_NEAR(q.y, 62, 1e-3);
    Vec2 back = child->to_local(q);
    EXPECT_NEAR(back.x, 6, 1e-3);
    EXPECT_NEAR(back.y, 5, 1e-3);

    Node* sk = app.root().add<Node>();
    sk->skew = std::atan(0.5f);
    // The tangent of the skew is 0.5, so a point at y = 10 shifts 5 to the right and keeps its
    // height.
    Vec2 s = sk->to_global({0, 10});
    EXPECT_NEAR(s.x, 5, 1e-4);
    EXPECT_NEAR(s.y, 10, 1e-4);
}

TEST_F(NodeTest, ClearChildrenDestroysAtOnce) {
    Node* p = app.root().add<Node>();
    bool exited = false;
    Node* c = p->add<Node>();
    auto conn = c->tree_exiting.connect([&] { exited = true; });
    // No frame or step follows: unlike queue_free() this destroys inside the call, so c is
    // dangling afterwards. The exit signal must still go out first.
    p->clear_children();
    EXPECT_TRUE(p->children().empty());
    EXPECT_TRUE(exited);
}

}  // namespace
}  // namespace tw
