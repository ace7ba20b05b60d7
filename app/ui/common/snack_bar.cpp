/*
 * Shows short messages in a frame that floats over the bottom of a top-level window. showSnackBar
 * finds the window's existing bar by object name, or creates one, and hands it freshly built
 * content. The bar then discards its previous content, recolours itself in the inverse-surface
 * roles, places itself and restarts its hide timer. A filter on the window's resize events keeps
 * the bar centred. The bar is hidden rather than deleted, so each window reuses one bar.
 */
#include "app/ui/common/snack_bar.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include "app/ui/common/icons.h"
#include "app/ui/common/veltrin_theme.h"

namespace veltrin::ui {

namespace {

constexpr const char* kSnackBarName = "veltrinSnackBar";

// The bar over the bottom of a window; follows the window's size.
class SnackBar : public QFrame {
public:
    explicit SnackBar(QWidget* window) : QFrame(window) {
        setObjectName(kSnackBarName);
        setAutoFillBackground(true);
        layout_ = new QHBoxLayout(this);
        layout_->setContentsMargins(16, 8, 8, 8);
        timer_.setSingleShot(true);
        // The single-shot timer only hides the bar; it stays a child of the window for the next
        // message.
        connect(&timer_, &QTimer::timeout, this, &QWidget::hide);
        // The filter on the window lets the bar follow resizes without the window's own code
        // knowing about it.
        window->installEventFilter(this);
    }

    void show(QWidget* content, std::chrono::milliseconds duration) {
        // Deletes every widget the previous message left, so a new message replaces the old one
        // instead of sitting beside it; restarting the timer below also drops the old message's
        // remaining time.
        while (auto* item = layout_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        // Colours are read at each show, so a bar reused after a theme change takes the new
        // scheme.
        const auto& scheme = themeOf(parentWidget()).scheme;
        QPalette p = palette();
        p.setColor(QPalette::Window, scheme.inverseSurface);
        p.setColor(QPalette::WindowText, scheme.onInverseSurface);
        p.setColor(QPalette::ButtonText, scheme.onInverseSurface);
        setPalette(p);
        content->setParent(this);
        layout_->addWidget(content);
        place();
        QFrame::show();
        raise();
        timer_.start(duration);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Resizes while hidden are ignored; place runs again on the next show.
        if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
            place();
        return QFrame::eventFilter(watched, event);
    }

private:
    void place() {
        const QWidget* window = parentWidget();
        // The width is the window width less 12 pixels on each side, capped at 560. In an
        // 800-pixel window it is 560 at x = 120; in a 400-pixel window it is 376 at x = 12.
        const int width = qMin(560, window->width() - 24);
        adjustSize();
        resize(width, sizeHint().height());
        move((window->width() - width) / 2, window->height() - height() - 12);
    }

    QHBoxLayout* layout_;
    QTimer timer_;
};

}  // namespace

QWidget* copyableSnackBarMessage(const QString& message, const std::optional<QString>& copyText) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* text = new QLabel(message, content);
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    row->addWidget(text, 1);
    if (copyText) {
        auto* copy = new QToolButton(content);
        copy->setIcon(materialIcon("content_copy"));
        copy->setIconSize({18, 18});
        copy->setToolTip("Copy");
        copy->setAutoRaise(true);
        QObject::connect(copy, &QToolButton::clicked, content,
                         [value = *copyText] { copyToClipboard(value); });
        row->addWidget(copy);
    }
    return content;
}

void showSnackBar(QWidget* context, const QString& message, const std::optional<QString>& copyText,
                  std::chrono::milliseconds duration) {
    if (context == nullptr)
        return;
    // The bar belongs to the top-level window, so any widget inside that window reaches the same
    // bar.
    QWidget* window = context->window();
    // Only SnackBar frames carry this name.
    auto* bar = static_cast<SnackBar*>(
        window->findChild<QFrame*>(kSnackBarName, Qt::FindDirectChildrenOnly));
    if (bar == nullptr)
        bar = new SnackBar(window);
    bar->show(copyableSnackBarMessage(message, copyText), duration);
}

void copyToClipboard(const QString& text) {
    QApplication::clipboard()->setText(text);
}

}  // namespace veltrin::ui
