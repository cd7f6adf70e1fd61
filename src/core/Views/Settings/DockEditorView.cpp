/*
 * Keeps a working copy of one dock's record and writes it back to the registry after a short
 * delay. The setters and item methods hand edit() a function that changes a copy; edit() publishes
 * the copy if it differs and starts the delay if it also differs from the registry's record by
 * more than its date. Session::save() then normalizes the working copy, merges its edits into the
 * record the registry holds now and passes the result on. Records coming from the registry enter
 * through configChanged(), which carries the unsaved edits over to them.
 */
#include "Views/Settings/DockEditorView.hpp"

#include "Foundation/FileIO.hpp"
#include "Foundation/SubscriberList.hpp"
#include "Platform/Platform.hpp"
#include "Views/CustomIconChoice.hpp"
#include "Views/Settings/DockContentsCard.hpp"
#include "Views/Settings/DockDraftMerge.hpp"

#include <algorithm>

namespace korvane {

// The working copy and its pending save. The pending save holds the session, so it outlives an
// editor that goes away before the delay has passed.
struct DockEditorView::Session {
    // Members are initialised in declaration order, so `config` is copied from the parameter
    // before `draft` moves it away. Declaring `draft` first would build `config` from a moved-from
    // value.
    Session(DockConfiguration config, DockRegistry& registry, Scheduler& loop)
        : registry(registry), loop(loop), config(config), draft(std::move(config)) {}

    // A reference: the registry must outlive the last pending save, not just the editor.
    DockRegistry& registry;
    Scheduler& loop;
    // The registry's record as last handed in: the base the working copy's edits are taken against.
    DockConfiguration config;
    DockConfiguration draft;
    Cancellable saveTask;
    SubscriberList<const DockConfiguration&> observers;

    // Notifies even when the value equals the old one, so a completed save calls the observers
    // twice: for the normalized copy, then for the merged one.
    void setDraft(DockConfiguration value) {
        draft = std::move(value);
        observers.notify(draft);
    }

    // Reached from the timer and from "Apply". Cancelling first keeps the timer from saving again
    // after "Apply".
    void save() {
        saveTask.cancel();
        // Normalizing comes before the merge so that a field it puts back counts as an edit: with
        // a scale of 1.5 in `config`, the draft's 1.0 differs from it and goes into the merged
        // record.
        setDraft(normalized(draft));
        const auto& docks = *registry.docks;
        const auto current = std::find_if(docks.begin(), docks.end(),
                                          [&](const DockConfiguration& d) { return d.id() == draft.id(); });
        // A dock removed (here or elsewhere) stays removed, its file included.
        if (current == docks.end()) {
            return;
        }
        // The record may have changed since the editor last saw it (the editor went away while its
        // save was pending): apply the edits to the record the registry holds now.
        const DockConfiguration merged = DockDraftMerge::rebase(config, draft, *current);
        // The base and the working copy are both set before updateDock(), because the registry's
        // publication leads back to configChanged(), which recognises the echo by its equality
        // with the working copy.
        config = merged;
        setDraft(merged);
        registry.updateDock(merged);
    }
};

DockEditorView::DockEditorView(DockConfiguration config, DockRegistry& registry, Scheduler& loop,
                               AppIconOverrideStore& iconOverrides, Dialogs& dialogs)
    : session_(std::make_shared<Session>(std::move(config), registry, loop))
    , iconOverrides_(iconOverrides)
    , dialogs_(dialogs) {}

const Uuid& DockEditorView::dockID() const {
    return session_->draft.id();
}

const DockConfiguration& DockEditorView::draft() const {
    return session_->draft;
}

Cancellable DockEditorView::observe(std::function<void(const DockConfiguration&)> handler) {
    return session_->observers.add(std::move(handler));
}

// Two sources feed one handler, which their closures share. The editor keeps neither subscription:
// the returned Cancellable's closure holds both and ends them together.
Cancellable DockEditorView::observeIcons(std::function<void()> handler) {
    auto shared = std::make_shared<std::function<void()>>(std::move(handler));
    auto overrides = std::make_shared<Cancellable>(
        iconOverrides_.revision.sinkChanges([shared](const std::int64_t&) { (*shared)(); }));
    auto entries = std::make_shared<Cancellable>(Platform::current().workspace().addObserver(
        WorkspaceNotification::didChangeApplicationEntries,
        [shared](const std::optional<RunningApplication>&) { (*shared)(); }));
    return Cancellable([overrides, entries] {
        overrides->cancel();
        entries->cancel();
    });
}

bool DockEditorView::hasPendingSave() const {
    return session_->saveTask.isActive();
}

void DockEditorView::configChanged(const DockConfiguration& config) {
    Session& s = *session_;
    // The page hands in the record at every publication, also when only another dock changed; an
    // equal record brings nothing new.
    if (config == s.config) {
        return;
    }
    // `previous` is what the unsaved edits were made against. `config` is replaced before edit()
    // runs, since edit() compares the result with it to decide on a save. With an icon size
    // changed here from 48 to 64 and a new name in the incoming record, the copy gets both and a
    // save is scheduled; without edits here it simply becomes the incoming record.
    const DockConfiguration previous = std::exchange(s.config, config);
    // The echo of the editor's own save equals the working copy but for its date: keep the copy.
    if (DockDraftMerge::sameExceptModifiedAt(config, s.draft)) {
        return;
    }
    edit([&](DockConfiguration& draft) { draft = DockDraftMerge::rebase(previous, draft, config); });
}

// The change runs on a copy, so one that alters nothing notifies nobody and saves nothing. It is
// called before edit() returns, which lets callers capture their arguments by reference.
void DockEditorView::edit(const std::function<void(DockConfiguration&)>& change) {
    Session& s = *session_;
    DockConfiguration changed = s.draft;
    change(changed);
    if (changed == s.draft) {
        return;
    }
    s.setDraft(std::move(changed));
    // An edit that brings the copy back to the record starts no new delay, but a save already
    // pending is left to run.
    if (!DockDraftMerge::sameExceptModifiedAt(s.config, s.draft)) {
        scheduleSave();
    }
}

// The delay counts from the latest edit: edits at 0, 0.10 and 0.20 s lead to one save, at 0.35 s.
void DockEditorView::scheduleSave() {
    // The pending save holds the session, so it still runs after the editor has gone.
    session_->saveTask = session_->loop.after(saveDelay, [session = session_] { session->save(); });
}

void DockEditorView::save() {
    session_->save();
}

// A floating dock leaves here with an anchor, the centre if it had none; a pinned one has no
// anchor and takes its orientation from its edge.
DockConfiguration DockEditorView::normalized(DockConfiguration draft) {
    if (draft.isFloating) {
        if (!draft.floatingAnchor) {
            draft.floatingAnchor = NormalizedPoint::center();
        }
    } else {
        draft.orientation = draft.dockEdge.orientation();
        draft.floatingAnchor.reset();
    }
    // The editor offers no control for these; every save puts them back.
    draft.style.scale = 1.0;
    draft.style.showLabels = DockStyle::LabelMode::hover;
    draft.behavior.collapseMode = DockBehavior::CollapseMode::off;
    // Controls may write the shape or icon size through edit() directly, without the setters, so
    // the radius is worked out again here. Other shapes keep their stored radius.
    if (draft.style.shape == DockChromeShape::rounded) {
        draft.style.cornerRadius = draft.style.appleMatchingCornerRadius();
    }
    return draft;
}

void DockEditorView::setDockEdge(DockEdge edge) {
    edit([&](DockConfiguration& d) {
        d.dockEdge = edge;
        // normalized() does the same at the save; doing it here too shows observers the new
        // orientation without waiting for the delay.
        if (!d.isFloating) {
            d.orientation = edge.orientation();
        }
    });
}

void DockEditorView::setShape(DockChromeShape shape) {
    edit([&](DockConfiguration& d) {
        d.style.shape = shape;
        if (shape == DockChromeShape::rounded) {
            d.style.cornerRadius = d.style.appleMatchingCornerRadius();
        }
    });
}

void DockEditorView::setIconSize(double iconSize) {
    edit([&](DockConfiguration& d) {
        // The size is written first because the matching radius is then asked of the changed
        // style.
        d.style.iconSize = iconSize;
        if (d.style.shape == DockChromeShape::rounded) {
            d.style.cornerRadius = d.style.appleMatchingCornerRadius();
        }
    });
}

void DockEditorView::matchMacOS() {
    setShape(DockChromeShape::rounded);
}

void DockEditorView::setTint(const Color& color) {
    edit([&](DockConfiguration& d) { d.style.tintColorHex = color.hexString(); });
}

void DockEditorView::clearTint() {
    edit([](DockConfiguration& d) { d.style.tintColorHex.reset(); });
}

// The closures read the current draft on each call and hold `this`, so the binding must not be
// used after the editor has gone.
Binding<double> DockEditorView::iconSizeBinding() {
    return {[this] { return session_->draft.style.iconSize; },
            [this](double iconSize) { setIconSize(iconSize); }};
}

Binding<std::optional<Color>> DockEditorView::tintBinding() {
    return {[this]() -> std::optional<Color> {
                const auto& hex = session_->draft.style.tintColorHex;
                return hex ? Color::fromHex(*hex) : std::nullopt;
            },
            [this](std::optional<Color> color) {
                if (color) {
                    setTint(*color);
                } else {
                    clearTint();
                }
            }};
}

Color DockEditorView::tintColor(const Color& accentColor) const {
    const DockStyle& style = session_->draft.style;
    // A stored tint that cannot be read as a colour is passed over like a missing one, so the
    // palette's tint and then `accentColor` still get their turn.
    if (style.tintColorHex) {
        if (const auto own = Color::fromHex(*style.tintColorHex)) {
            return *own;
        }
    }
    return style.palette().tint.value_or(accentColor);
}

void DockEditorView::addApp() {
    if (const auto applications = dialogs_.runOpenPanel(DockContentsCard::addAppPanel())) {
        addApps(*applications);
    }
}

void DockEditorView::addApps(const std::vector<Url>& applications) {
    // Each application is an edit of its own: three of them notify the observers three times,
    // while the restarted delay still gives one save.
    for (const Url& application : applications) {
        edit([&](DockConfiguration& d) {
            d.items.emplace_back(DockItem::Kind::app(application), std::nullopt, std::nullopt);
        });
    }
}

void DockEditorView::addFolder() {
    edit([](DockConfiguration& d) {
        d.items.emplace_back(DockItem::Kind::stack("Folder"), std::nullopt, std::nullopt);
    });
}

void DockEditorView::addWidget(const DockWidget& widget) {
    edit([&](DockConfiguration& d) {
        d.items.emplace_back(DockItem::Kind::widget(widget), std::nullopt, std::nullopt);
    });
}

void DockEditorView::addSeparator() {
    edit([](DockConfiguration& d) {
        d.items.emplace_back(DockItem::Kind::separator(), std::nullopt, std::nullopt);
    });
}

void DockEditorView::removeItem(const Uuid& itemID) {
    edit([&](DockConfiguration& d) {
        // An unknown id erases nothing, so edit() sees no difference and stops there.
        std::erase_if(d.items, [&](const DockItem& i) { return i.id() == itemID; });
    });
}

void DockEditorView::changeItem(const DockItem& item) {
    edit([&](DockConfiguration& d) {
        const auto it = std::find_if(d.items.begin(), d.items.end(),
                                     [&](const DockItem& i) { return i.id() == item.id(); });
        // The item may have been removed while its icon file was being read; it is not put back
        // then.
        if (it != d.items.end()) {
            *it = item;
        }
    });
}

void DockEditorView::replaceIcon(const DockItem& item, const Url& file) {
    // `item` and `file` are copied because the callback may run after the caller's own are gone.
    // The draft, by contrast, is fetched when the file has been read, so it includes edits made
    // meanwhile.
    iconOverrides_.readIconFile(
        file, lifetime_.guard([item, file](DockEditorView& self, const ImageFile& read) {
            if (const auto changed = CustomIconChoice::apply(self.iconOverrides_, self.draft(), item, file,
                                                             read, self.dialogs_)) {
                self.changeItem(*changed);
            }
        }));
}

void DockEditorView::replaceIcon(const DockItem& item) {
    const auto files = dialogs_.runOpenPanel(DockContentsCard::iconPanel());
    if (files && !files->empty()) {
        replaceIcon(item, files->front());
    }
}

} // namespace korvane
