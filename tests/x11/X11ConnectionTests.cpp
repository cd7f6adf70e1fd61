/*
 * Checks an X connection obtained from Qt, first its atom lookup and then its event delivery for
 * the root window. A second client writes root properties, so each change comes back through the
 * server as an event while waitUntil waits. The delivery test selects the events, subscribes,
 * counts one change, cancels, and then uses a sentinel write to show that the cancelled handler
 * stayed silent.
 */
#include "EventLoopWait.hpp"
#include "X11/X11Connection.hpp"
#include "X11Test.hpp"

#include <cstdlib>
#include <memory>
#include <string>

namespace korvane {
namespace {

using test::X11Test;

// Another client of the same server, as the other applications on the desktop are.
class OtherClient {
public:
    // Null arguments take the display from the environment. xcb_connect gives an object even when
    // it fails, so the destructor has something to disconnect.
    OtherClient() : c_(xcb_connect(nullptr, nullptr)) {}
    ~OtherClient() { xcb_disconnect(c_); }
    void setRootText(xcb_window_t root, xcb_atom_t property, const std::string& text) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root, property, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(text.size()), text.data());
        // xcb buffers requests; without the flush the change could stay in this process while the
        // test waits for it.
        xcb_flush(c_);
    }

private:
    xcb_connection_t* c_;
};

TEST_F(X11Test, connectionComesFromQtAndSeesTheWindowManager) {
    auto x = X11Connection::fromQt();
    ASSERT_NE(x, nullptr);
    EXPECT_NE(x->root(), XCB_WINDOW_NONE);
    EXPECT_EQ(x->atom("_NET_SUPPORTING_WM_CHECK"), x->ewmh()._NET_SUPPORTING_WM_CHECK);
    EXPECT_EQ(x->atom("_NET_SUPPORTING_WM_CHECK"), x->atom("_NET_SUPPORTING_WM_CHECK"));
}

TEST_F(X11Test, subscribersReceiveRootPropertyChangesWithoutLosingQtsMask) {
    auto x = X11Connection::fromQt();
    ASSERT_NE(x, nullptr);
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> before(
        xcb_get_window_attributes_reply(x->connection(),
                                        xcb_get_window_attributes(x->connection(), x->root()), nullptr),
        &std::free);
    ASSERT_TRUE(before);
    // The server holds one mask per client and window, and selecting events replaces it, so the
    // new bit has to be merged with those Qt already chose.
    x->addEventMask(x->root(), XCB_EVENT_MASK_PROPERTY_CHANGE);

    const xcb_atom_t property = x->atom("KORVANE_TEST_PROPERTY");
    int seen = 0;
    auto subscription = x->subscribe(XCB_PROPERTY_NOTIFY, [&](const xcb_generic_event_t& event) {
        // Other root properties may change meanwhile; counting them would break the exact count of
        // 1.
        if (reinterpret_cast<const xcb_property_notify_event_t&>(event).atom == property) {
            ++seen;
        }
    });
    OtherClient other;
    other.setRootText(x->root(), property, "hello");
    EXPECT_TRUE(test::waitUntil([&] { return seen == 1; }));

    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> after(
        xcb_get_window_attributes_reply(x->connection(),
                                        xcb_get_window_attributes(x->connection(), x->root()), nullptr),
        &std::free);
    // Extra bits may appear, but each bit set before must still be set.
    EXPECT_EQ(after->your_event_mask & before->your_event_mask, before->your_event_mask);

    // Events arrive in order: once a later change is seen, the cancelled handler had its chance.
    subscription.cancel();
    const xcb_atom_t sentinel = x->atom("KORVANE_TEST_SENTINEL");
    bool sentinelSeen = false;
    auto sentinelSubscription = x->subscribe(XCB_PROPERTY_NOTIFY, [&](const xcb_generic_event_t& event) {
        sentinelSeen |= reinterpret_cast<const xcb_property_notify_event_t&>(event).atom == sentinel;
    });
    other.setRootText(x->root(), property, "again");
    other.setRootText(x->root(), sentinel, "done");
    ASSERT_TRUE(test::waitUntil([&] { return sentinelSeen; }));
    EXPECT_EQ(seen, 1);
}

} // namespace
} // namespace korvane
