// The document's contents: ContentsList, one line per section key (cut
// with an ellipsis) with the current section selected; ContentsCard, the
// narrow layout's collapsible card ("Contents", "<n> sections") holding a
// compact list.
#pragma once

#include <QListWidget>
#include <QWidget>

#include <vector>

class QLabel;
class QToolButton;

namespace veltrin::ui {

class ContentsList : public QListWidget {
    Q_OBJECT
public:
    explicit ContentsList(bool compact, QWidget* parent = nullptr);

    void setSections(const QStringList& keys);
    // Shows section `index` as the current one; emits nothing.
    void setCurrent(int index);

signals:
    // The user chose section `index` (clicked it, or pressed Enter on it).
    void chosen(int index);

protected:
    void changeEvent(QEvent* event) override;

private:
    // The current entry filled with the theme's primary container colour.
    void restyle();
    bool compact_;
    // Setting the style sheet changes the palette again; one pass is enough.
    bool restyling_ = false;
};

class ContentsCard : public QWidget {
    Q_OBJECT
public:
    explicit ContentsCard(QWidget* parent = nullptr);

    void setSections(const QStringList& keys);
    ContentsList* list() const { return list_; }
    bool isExpanded() const;
    void setExpanded(bool expanded);
    QToolButton* toggle() const { return toggle_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* header_;
    QLabel* subtitle_;
    QToolButton* toggle_;
    ContentsList* list_;
};

}  // namespace veltrin::ui
