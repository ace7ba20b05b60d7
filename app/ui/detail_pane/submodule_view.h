// SubmoduleView: what the detail pane shows for a selected submodule — its
// name and path in the header, a chip for its status, what is known about
// it (URL, branch, recorded and checked-out commits), and a button that
// opens its checked-out repository in the tree; a busy indicator while its
// data loads, and the reply's message alone when the worker refused it.
#pragma once

#include <QString>
#include <QWidget>

#include <array>

#include "app/worker/submodule_records.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace veltrin {
class VeltrinState;
}

namespace veltrin::ui {

class FactChip;
class Header;

// The status chip's icon name and text.
struct SubmoduleStatusLook {
    QString icon;
    QString text;
};
SubmoduleStatusLook lookOf(SubmoduleStatus status);

class SubmoduleView : public QWidget {
    Q_OBJECT
public:
    explicit SubmoduleView(VeltrinState& state, QWidget* parent = nullptr);
    // Follows the state's selected submodule and its data.
    void update_();

    Header* header() const { return header_; }
    FactChip* statusChip() const { return chip_; }
    QLabel* message() const { return message_; }
    QPushButton* openButton() const { return open_; }
    QLabel* notClonedNote() const { return notCloned_; }
    // The value label of each fact: URL, branch, recorded and checked-out
    // commit; hidden when the fact is not known.
    const std::array<QLabel*, 4>& factValues() const { return values_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeDetail();
    void restyle();

    VeltrinState& state_;
    Header* header_;
    QStackedWidget* pages_;
    QLabel* message_;
    FactChip* chip_ = nullptr;
    std::array<QLabel*, 4> captions_{};
    std::array<QLabel*, 4> values_{};
    QPushButton* open_ = nullptr;
    QLabel* notCloned_ = nullptr;
    QString openPath_;
    bool restyling_ = false;
};

}  // namespace veltrin::ui
