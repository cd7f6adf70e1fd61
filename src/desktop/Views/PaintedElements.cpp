/*
 * Presents the parts a widget paints itself to assistive technologies as a tree of accessible
 * interfaces. The widget's interface lists its real child widgets first and its painted elements
 * after them. An element's interface stores just its owner and its path; each query fetches the
 * source's current description and walks the path through it, so no description is cached.
 * Interfaces are made on demand by elementFor, kept in the owner's map and registered with Qt, and
 * they are deleted with the owner unless the application is ending.
 */
#include "Views/PaintedElements.hpp"

#include "Views/AccessibleRole.hpp"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <map>
#include <memory>

namespace korvane {
namespace {

// Each class uses the other, so the element's methods that need the owner are defined below the
// owner's class.
class PaintedWidgetAccessible;

// Set as the application ends, when Qt deletes the registered interfaces in one sweep.
bool applicationEnding = false;

// Where an element lies in the tree: its index among its parent's children at each level.
using Path = std::vector<int>;

// Follows one index per level: {1, 0} is the first child of the second root. An empty path or an
// index out of range gives null. The result points into `roots` and is good only as long as that
// vector lives.
const PaintedElement* elementAt(const std::vector<PaintedElement>& roots, const Path& path) {
    const std::vector<PaintedElement>* level = &roots;
    const PaintedElement* found = nullptr;
    for (const int index : path) {
        if (index < 0 || static_cast<std::size_t>(index) >= level->size()) {
            return nullptr;
        }
        found = &(*level)[static_cast<std::size_t>(index)];
        level = &found->children;
    }
    return found;
}

// One painted element. It reads its description live from its widget, by its path, so it stays
// right as the widget's content changes; when its path no longer leads anywhere it is invalid.
class PaintedElementAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The owner is held by reference; it outlives its elements because its destructor is what
    // deletes them.
    PaintedElementAccessible(PaintedWidgetAccessible& owner, Path path)
        : owner_(owner), path_(std::move(path)) {}

    bool isValid() const override;
    // There is no QObject behind a painted part, so Qt cannot find its interface through one. That
    // is why elementFor registers the interface explicitly.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    // The cast matters: with two base classes the action interface lies at another address than
    // the object's first base, and a void pointer cannot correct that later.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    const Path& path() const { return path_; }

private:
    std::optional<PaintedElement> element() const;

    PaintedWidgetAccessible& owner_;
    Path path_;
};

// The widget itself, whose children are its painted elements.
class PaintedWidgetAccessible final : public QAccessibleWidget {
public:
    PaintedWidgetAccessible(QWidget* widget, const PaintedElementSource& source)
        : QAccessibleWidget(widget), source_(source) {}

    ~PaintedWidgetAccessible() override {
        // At the application's end Qt deletes every registered interface itself, these included.
        if (applicationEnding) {
            return;
        }
        // Registered interfaces belong to Qt's cache, so they are deleted through their id, which
        // also clears the cache's entry. A plain delete would leave that entry dangling.
        for (auto& [path, element] : elements_) {
            if (const QAccessible::Id id = QAccessible::uniqueId(element); id != 0) {
                QAccessible::deleteAccessibleInterface(id);
            }
        }
    }
    PaintedWidgetAccessible(const PaintedWidgetAccessible&) = delete;
    PaintedWidgetAccessible& operator=(const PaintedWidgetAccessible&) = delete;

    // A role set for the widget wins; otherwise a window, or a pane within one.
    QAccessible::Role role() const override {
        return accessibleRole(*widget()).value_or(widget()->isWindow() ? QAccessible::Window
                                                                       : QAccessible::Pane);
    }

    std::vector<PaintedElement> current() const { return source_.paintedElements(); }
    QWidget* ownerWidget() const { return widget(); }

    // The one interface for the element at `path`, made on first use and kept for the widget's life.
    PaintedElementAccessible* elementFor(const Path& path) {
        // A path seen for the first time gets a null entry here, which the test below fills. An
        // interface stands for a place, not for its content: when the first of three elements
        // goes, {1} describes the former third and {2} becomes invalid.
        auto& element = elements_[path];
        if (element == nullptr) {
            element = new PaintedElementAccessible(*this, path);
            QAccessible::registerAccessibleInterface(element);
            // Added after Qt's own clean-up of registered interfaces, so it runs before it.
            static const bool hooked = (qAddPostRoutine([] { applicationEnding = true; }), true);
            (void)hooked;
        }
        return element;
    }

    int childCount() const override {
        return QAccessibleWidget::childCount() + static_cast<int>(current().size());
    }
    // Painted elements are numbered after the child widgets. With two widgets and three elements,
    // index 3 is path {1} and index 5 gives null. The const_cast is needed because Qt asks through
    // a const method, while the first request adds to the map.
    QAccessibleInterface* child(int index) const override {
        const int widgets = QAccessibleWidget::childCount();
        if (index < widgets) {
            return QAccessibleWidget::child(index);
        }
        if (index - widgets >= static_cast<int>(current().size())) {
            return nullptr;
        }
        return const_cast<PaintedWidgetAccessible*>(this)->elementFor({index - widgets});
    }
    // The inverse of child: with two child widgets, path {1} gives 3. Deeper elements are not
    // direct children and go to the base class.
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (const auto* element = dynamic_cast<const PaintedElementAccessible*>(child);
            element != nullptr && element->path().size() == 1) {
            return QAccessibleWidget::childCount() + element->path().front();
        }
        return QAccessibleWidget::indexOfChild(child);
    }
    // Takes screen coordinates, while frames are in the widget's own. Painted elements are tried
    // before child widgets, and where frames overlap the first in the list wins.
    QAccessibleInterface* childAt(int x, int y) const override {
        const auto roots = current();
        const QPointF at = widget()->mapFromGlobal(QPoint(x, y));
        for (std::size_t i = 0; i < roots.size(); ++i) {
            if (roots[i].frame.contains(at)) {
                return child(QAccessibleWidget::childCount() + static_cast<int>(i));
            }
        }
        return QAccessibleWidget::childAt(x, y);
    }

private:
    const PaintedElementSource& source_;
    std::map<Path, PaintedElementAccessible*> elements_;
};

// Returns a copy, because the vector that elementAt points into ends with this call.
std::optional<PaintedElement> PaintedElementAccessible::element() const {
    const auto roots = owner_.current();
    const PaintedElement* found = elementAt(roots, path_);
    return found != nullptr ? std::optional(*found) : std::nullopt;
}

// The owner is asked first, so the source is not consulted once the widget's interface is no
// longer valid.
bool PaintedElementAccessible::isValid() const {
    return owner_.isValid() && element().has_value();
}

QWindow* PaintedElementAccessible::window() const {
    return owner_.window();
}

// Dropping the last index gives the parent: {2, 0, 1} leads to {2, 0}, and a path of one index
// leads to the widget.
QAccessibleInterface* PaintedElementAccessible::parent() const {
    if (path_.size() <= 1) {
        return &owner_;
    }
    return owner_.elementFor(Path(path_.begin(), path_.end() - 1));
}

QAccessibleInterface* PaintedElementAccessible::child(int index) const {
    const auto found = element();
    if (!found || index < 0 || static_cast<std::size_t>(index) >= found->children.size()) {
        return nullptr;
    }
    Path childPath = path_;
    childPath.push_back(index);
    return owner_.elementFor(childPath);
}

int PaintedElementAccessible::childCount() const {
    const auto found = element();
    return found ? static_cast<int>(found->children.size()) : 0;
}

// A direct child has this path plus one more index: for {2}, the element {2, 4} gives 4 and {2, 4,
// 0} gives -1. Comparing the lengths first keeps std::equal within the other path.
int PaintedElementAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* element = dynamic_cast<const PaintedElementAccessible*>(child);
    if (element == nullptr || element->path_.size() != path_.size() + 1 ||
        !std::equal(path_.begin(), path_.end(), element->path_.begin())) {
        return -1;
    }
    return element->path_.back();
}

QAccessibleInterface* PaintedElementAccessible::childAt(int x, int y) const {
    const auto found = element();
    if (!found) {
        return nullptr;
    }
    // Nested frames are in the widget's coordinates too, not relative to their parent, so one
    // conversion serves at any depth.
    const QPointF at = owner_.ownerWidget()->mapFromGlobal(QPoint(x, y));
    for (std::size_t i = 0; i < found->children.size(); ++i) {
        if (found->children[i].frame.contains(at)) {
            return child(static_cast<int>(i));
        }
    }
    return nullptr;
}

QString PaintedElementAccessible::text(QAccessible::Text t) const {
    const auto found = element();
    if (!found) {
        return {};
    }
    switch (t) {
    case QAccessible::Name:
        return found->name;
    case QAccessible::Description:
        // AT-SPI carries no text value for a button: a screen reader speaks the value with the
        // description, before the hint.
        if (found->value.isEmpty() || found->description.isEmpty()) {
            // With one of the two empty the other stands alone, without a stray comma; otherwise
            // "On" and "Turns it off" read "On, Turns it off".
            return found->value.isEmpty() ? found->description : found->value;
        }
        return found->value + QStringLiteral(", ") + found->description;
    case QAccessible::Value:
        return found->value;
    default:
        return {};
    }
}

QRect PaintedElementAccessible::rect() const {
    const auto found = element();
    if (!found) {
        return {};
    }
    // Grown outwards to whole pixels: a frame from 10.4 to 30.6 becomes 10 to 31, 21 wide.
    const QRect frame = found->frame.toAlignedRect();
    return {owner_.ownerWidget()->mapToGlobal(frame.topLeft()), frame.size()};
}

QAccessible::Role PaintedElementAccessible::role() const {
    const auto found = element();
    return found ? found->role : QAccessible::NoRole;
}

QAccessible::State PaintedElementAccessible::state() const {
    QAccessible::State state;
    const auto found = element();
    if (!found) {
        state.invalid = true;
        return state;
    }
    state.selectable = found->selectable;
    state.selected = found->selected;
    // Visibility is the widget's; an element has none of its own.
    if (!owner_.ownerWidget()->isVisible()) {
        state.invisible = true;
    }
    return state;
}

QStringList PaintedElementAccessible::actionNames() const {
    const auto found = element();
    return found && found->press ? QStringList{pressAction()} : QStringList{};
}

// Unknown names and elements without a press callback are ignored. The callback runs from the
// local copy of the element, so it stays intact even if pressing changes the widget's elements.
void PaintedElementAccessible::doAction(const QString& name) {
    const auto found = element();
    if (found && found->press && name == pressAction()) {
        found->press();
    }
}

} // namespace

// The interface keeps a reference to `source`, which must live as long as the interface does. The
// caller receives a newly allocated object.
QAccessibleInterface* paintedElementsAccessible(QWidget& widget, const PaintedElementSource& source) {
    return new PaintedWidgetAccessible(&widget, source);
}

// Does nothing while accessibility is inactive. The interfaces need no update of their own, since
// they read their descriptions live; the event only tells clients that the children may have
// changed.
void paintedElementsChanged(QWidget* widget) {
    if (!QAccessible::isActive()) {
        return;
    }
    QAccessibleEvent event(widget, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

} // namespace korvane
