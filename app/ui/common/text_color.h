// TextColor: keeps a label's text in a colour of the current theme. The
// colour is asked for again whenever the label's palette or style changes,
// so it follows a change of theme and survives the style sheet's polish
// (which resets a widget's own palette).
#pragma once

#include <QColor>
#include <QObject>

#include <functional>
#include <optional>

class QWidget;

namespace veltrin::ui {

class TextColor : public QObject {
    Q_OBJECT
public:
    // `colorFor(label)` gives the colour; none means the ordinary text
    // colour. Owned by `label`.
    using ColorFor = std::function<std::optional<QColor>(const QWidget*)>;
    TextColor(QWidget* label, ColorFor colorFor);

    // Applies the colour now (call it when what the colour depends on
    // changed).
    void apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* label_;
    ColorFor colorFor_;
};

// The on-surface-variant colour of `context`'s theme.
std::optional<QColor> mutedText(const QWidget* context);

}  // namespace veltrin::ui
