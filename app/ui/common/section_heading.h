// Heading: a section title, followed by " (count)" when a count is given,
// and an optional action widget at the right.
#pragma once

#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;

namespace veltrin::ui {

class Heading : public QWidget {
    Q_OBJECT
public:
    explicit Heading(const QString& title, std::optional<int> count = std::nullopt,
                     QWidget* parent = nullptr);
    void setCount(std::optional<int> count);
    // The action at the right (owned; replaces and deletes the previous
    // one); null removes it.
    void setAction(QWidget* action);
    QString text() const;

private:
    void update_();
    QString title_;
    std::optional<int> count_;
    QLabel* label_;
    QHBoxLayout* row_;
    QWidget* action_ = nullptr;
};

}  // namespace veltrin::ui
