// A window that shows the accessibility bus a browser's tab strip, for the tests and benchmark of
// tabs read from the bus. The tree is made up (nothing is drawn but an empty window), shaped as the
// browsers shape theirs:
//   frame (the window's title: "<selected tab> — Tab strip")
//     [document web: the page, with a tab list of its own and many paragraphs]  (--page-rows R)
//     tool bar "Browser tabs"
//       page tab list
//         page tab "T01" … (--tabs N)
//           push button "Close Tab"
// --kind firefox: tabs offer "switch"; --kind chromium: tabs offer only "doDefault" and
// "showContextMenu", and the page comes before the tab strip. --narrow: only the selected tab has
// its close button, as Firefox's narrow tabs. Selecting or closing a tab changes the title, so a
// test sees it from outside; the window's title also lists the open tabs after a colon.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace {

struct Options {
    int tabs = 3;
    bool chromium = false;
    bool narrow = false;
    int pageRows = 0;
};

class Node;
class Strip;

Strip* strip = nullptr;

// One made-up element. The accessibility cache owns every node once the bus has seen it; a node
// that goes away is removed from the cache, which deletes it.
class Node : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    Node(QAccessible::Role role, QString name, QStringList actions = {})
        : role_(role), name_(std::move(name)), actions_(std::move(actions)) {}

    bool isValid() const override { return true; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override {
        const auto shown = children();
        return index >= 0 && index < static_cast<int>(shown.size()) ? shown[static_cast<std::size_t>(index)]
                                                                    : nullptr;
    }
    int childCount() const override { return static_cast<int>(children().size()); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto shown = children();
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (shown[i] == child) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name ? name_ : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return role_; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface && !actions_.isEmpty()
                   ? static_cast<QAccessibleActionInterface*>(this)
                   : nullptr;
    }
    QStringList actionNames() const override { return actions_; }
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // A tab shows its close button only while the strip shows it.
    std::vector<Node*> children() const;

    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    QAccessible::Role role_;
    QString name_;
    QStringList actions_;
};

// The window and the state of its tabs.
class Strip {
public:
    Strip(QWidget& window, const Options& options) : window_(window), options_(options) {
        if (options.pageRows > 0) {
            page_ = new Node(QAccessible::WebDocument, "Page");
            auto* pageTabs = add(page_, new Node(QAccessible::PageTabList, "Sections"));
            for (const char* name : {"Overview", "Details"}) {
                add(pageTabs, new Node(QAccessible::PageTab, name, {"click"}));
            }
            for (int row = 0; row < options.pageRows; ++row) {
                add(page_, new Node(QAccessible::Paragraph, QString("Row %1").arg(row + 1)));
            }
        }
        toolbar_ = new Node(QAccessible::ToolBar, "Browser tabs");
        list_ = add(toolbar_, new Node(QAccessible::PageTabList, ""));
        const QStringList tabActions =
            options.chromium ? QStringList{"doDefault", "showContextMenu"} : QStringList{"switch"};
        for (int i = 0; i < options.tabs; ++i) {
            auto* tab = add(list_, new Node(QAccessible::PageTab,
                                            QString("T%1").arg(i + 1, 2, 10, QChar('0')), tabActions));
            add(tab, new Node(QAccessible::Button, "Close Tab", {"press"}));
        }
        showTitle();
    }

    std::vector<Node*> top() const {
        std::vector<Node*> nodes;
        if (page_ != nullptr && options_.chromium) {
            nodes.push_back(page_);
        }
        nodes.push_back(toolbar_);
        if (page_ != nullptr && !options_.chromium) {
            nodes.push_back(page_);
        }
        return nodes;
    }
    bool isSelected(const Node* tab) const {
        return selected_ < list_->children_.size() && list_->children_[selected_] == tab;
    }
    bool showsCloseButton(const Node* tab) const { return !options_.narrow || isSelected(tab); }
    QWidget& window() const { return window_; }

    void select(Node* tab) {
        for (std::size_t i = 0; i < list_->children_.size(); ++i) {
            if (list_->children_[i] == tab) {
                selected_ = i;
            }
        }
        showTitle();
    }
    void close(Node* tab) {
        auto& tabs = list_->children_;
        const bool wasSelected = isSelected(tab);
        const Node* kept = wasSelected ? nullptr : tabs[selected_];
        std::erase(tabs, tab);
        if (kept != nullptr) {
            selected_ = static_cast<std::size_t>(std::find(tabs.begin(), tabs.end(), kept) - tabs.begin());
        } else if (selected_ >= tabs.size() && !tabs.empty()) {
            selected_ = tabs.size() - 1;
        }
        for (Node* button : tab->children_) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(button));
        }
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(tab));
        showTitle();
    }

private:
    static Node* add(Node* parent, Node* child) {
        child->parent_ = parent;
        parent->children_.push_back(child);
        return child;
    }
    void showTitle() {
        QStringList names;
        for (const Node* tab : list_->children_) {
            names << tab->name_;
        }
        const QString current = list_->children_.empty() ? QString() : list_->children_[selected_]->name_;
        window_.setWindowTitle(current + " — Tab strip: " + names.join(' '));
    }

    QWidget& window_;
    Options options_;
    Node* page_ = nullptr;
    Node* toolbar_ = nullptr;
    Node* list_ = nullptr;
    std::size_t selected_ = 0;
};

// The window's own element, whose children are the made-up tree.
class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}
    int childCount() const override { return static_cast<int>(strip->top().size()); }
    QAccessibleInterface* child(int index) const override {
        const auto top = strip->top();
        return index >= 0 && index < static_cast<int>(top.size()) ? top[static_cast<std::size_t>(index)]
                                                                  : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto top = strip->top();
        const auto it = std::find(top.begin(), top.end(), child);
        return it == top.end() ? -1 : static_cast<int>(it - top.begin());
    }
};

std::vector<Node*> Node::children() const {
    return role_ == QAccessible::PageTab && !strip->showsCloseButton(this) ? std::vector<Node*>{} : children_;
}

QWindow* Node::window() const {
    return strip->window().windowHandle();
}

QAccessibleInterface* Node::parent() const {
    return parent_ != nullptr ? static_cast<QAccessibleInterface*>(parent_)
                              : QAccessible::queryAccessibleInterface(&strip->window());
}

QRect Node::rect() const {
    return strip->window().frameGeometry();
}

QAccessible::State Node::state() const {
    QAccessible::State state;
    if (role_ == QAccessible::PageTab) {
        state.selectable = true;
        state.selected = strip->isSelected(this);
    }
    return state;
}

void Node::doAction(const QString& action) {
    if (role_ == QAccessible::PageTab && (action == "switch" || action == "doDefault")) {
        strip->select(this);
    } else if (role_ == QAccessible::Button && action == "press") {
        strip->close(parent_);
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    Options options;
    const QStringList arguments = QApplication::arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const QString next = i + 1 < arguments.size() ? arguments[i + 1] : QString();
        if (argument == "--tabs") {
            options.tabs = next.toInt();
            ++i;
        } else if (argument == "--kind") {
            options.chromium = next == "chromium";
            ++i;
        } else if (argument == "--page-rows") {
            options.pageRows = next.toInt();
            ++i;
        } else if (argument == "--narrow") {
            options.narrow = true;
        }
    }
    QWidget window;
    static QWidget* shown = &window;
    QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
        return object == shown ? new WindowAccessible(shown) : nullptr;
    });
    Strip made(window, options);
    strip = &made;
    window.resize(800, 500);
    window.show();
    return QApplication::exec();
}
