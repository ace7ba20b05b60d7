// Small text widgets shared by the views: a one-line label cut with an
// ellipsis, and the type scale (small title, label large, body small...).
#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

namespace veltrin::ui {

enum class TextStyle {
    titleMedium,
    titleSmall,
    bodyLarge,
    bodyMedium,
    bodySmall,
    labelLarge,
    headlineSmall
};

// `base` resized and weighted for `style`.
QFont textStyle(TextStyle style, QFont base);

// One line of text that ends in "…" when it does not fit; the full text is
// kept (text()) and shown as the tooltip when cut.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);
    void setFullText(const QString& text);
    QString fullText() const { return full_; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();
    QString full_;
};

// Sets the label's text colour once (none: the palette's ordinary text
// colour). For a colour of the theme use TextColor (text_color.h), which
// follows a change of theme.
void setTextColor(QWidget* label, const std::optional<QColor>& color);

}  // namespace veltrin::ui
