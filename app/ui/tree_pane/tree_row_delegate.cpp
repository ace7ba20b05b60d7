/*
 * Paints each tree-pane row from TreeRowModel roles and answers hit tests and tooltips using the
 * same layout. geometryOf computes every part's rectangle from the row rect and the row's roles.
 * paint draws the hover or selection tile, then hands that geometry to paintRepository or
 * paintEntry. onExpander and toolTipAt call geometryOf too, so hit areas follow the drawn layout.
 * Icons are rendered once per name and colour into a cache held by the delegate, and colours come
 * from the theme of the widget being painted.
 */
#include "app/ui/tree_pane/tree_row_delegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

#include "app/ui/common/icons.h"
#include "app/ui/common/semantic_colors.h"
#include "app/ui/common/text_labels.h"
#include "app/ui/common/veltrin_theme.h"
#include "app/ui/tree_pane/tree_row_model.h"

namespace veltrin::ui {

namespace {

// Layout sizes in pixels. The entry indent is kIndentStep per depth level, so depth 2 shifts the
// chevron 32 px right of the padding.
constexpr int kPadding = 8;
constexpr int kExpanderSize = 32;
constexpr int kIconSize = 20;
constexpr int kIndentStep = 16;
constexpr int kDotSize = 8;
constexpr int kBadgeHeight = 20;
constexpr int kBadgeGap = 6;

// Repository names use the large body style made semi-bold. sizeHint adds this font's height to
// the subtitle's, so changing either font changes every row's height.
QFont titleFont(const QFont& base) {
    QFont font = textStyle(TextStyle::bodyLarge, base);
    font.setWeight(QFont::DemiBold);
    return font;
}
QFont subtitleFont(const QFont& base) {
    return textStyle(TextStyle::bodySmall, base);
}
QFont nameFont(const QFont& base) {
    return textStyle(TextStyle::bodyMedium, base);
}
QFont labelFont(const QFont& base) {
    return textStyle(TextStyle::labelLarge, base);
}
QFont badgeFont(const QFont& base) {
    QFont font = textStyle(TextStyle::bodySmall, base);
    font.setWeight(QFont::DemiBold);
    return font;
}

// Square of side size centred in area; the +1 offsets QRect::center rounding down on even widths.
// A 20 px icon in a 32 px expander at x=8 gets x=14, leaving 6 px on each side.
QRect centredSquare(const QRect& area, int size) {
    return {area.center().x() - size / 2 + 1, area.center().y() - size / 2 + 1, size, size};
}

// Scales the existing alpha rather than replacing it, so a colour already at 50% alpha with factor
// 0.08 ends at 4%.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

// Pill width is the digits' advance plus 12 px of side room, never narrower than the badge height.
// Single digits can give a 20×20 circle, and a number 30 px wide gives 42 px.
int badgeWidth(const QFontMetrics& metrics, int count) {
    return std::max(kBadgeHeight, metrics.horizontalAdvance(QString::number(count)) + 12);
}

}  // namespace

// Rectangles of one row's parts in view coordinates. A part the row does not show stays a default
// null QRect, which paint and toolTipAt test with isNull.
struct TreeRowDelegate::Geometry {
    QRect expander;  // repository rows: the expander or the folder/error icon
    QRect chevron;   // entry rows
    QRect icon;      // entry rows
    QRect title;
    QRect subtitle;  // repository rows
    QRect changedBadge, untrackedBadge;
    QRect dot, status;
};

TreeRowDelegate::TreeRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// The index is ignored, so every row gets the same height: title plus subtitle line heights plus
// 12, at least 40. Lines of 20 and 16 px give 48. Width 0 leaves the width to the view.
QSize TreeRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const int lines = QFontMetrics(titleFont(option.font)).height() +
                      QFontMetrics(subtitleFont(option.font)).height();
    return {0, std::max(40, lines + 12)};
}

TreeRowDelegate::Geometry TreeRowDelegate::geometryOf(const QStyleOptionViewItem& option,
                                                      const QModelIndex& index) const {
    Geometry g;
    const QRect r = option.rect;
    const int centre = r.center().y();
    int right = r.right() - kPadding;
    // Repository rows have a fixed expander at the left, badges packed right-to-left from the
    // right padding, and the two-line text block between them.
    if (index.data(TreeRowModel::KindRole).toInt() == int(TreeRowModel::RowKind::repository)) {
        g.expander =
            QRect(r.left() + kPadding, centre - kExpanderSize / 2, kExpanderSize, kExpanderSize);
        const QFontMetrics badges(badgeFont(option.font));
        const int untracked = index.data(TreeRowModel::UntrackedRole).toInt();
        const int changed = index.data(TreeRowModel::ChangedRole).toInt();
        // The untracked badge is placed first so it sits outermost. Each placed badge moves right
        // to its left edge minus the gap, and a count of zero or less produces no badge.
        if (untracked > 0) {
            const int width = badgeWidth(badges, untracked);
            g.untrackedBadge =
                QRect(right - width + 1, centre - kBadgeHeight / 2, width, kBadgeHeight);
            right = g.untrackedBadge.left() - kBadgeGap;
        }
        if (changed > 0) {
            const int width = badgeWidth(badges, changed);
            g.changedBadge =
                QRect(right - width + 1, centre - kBadgeHeight / 2, width, kBadgeHeight);
            right = g.changedBadge.left() - kBadgeGap;
        }
        const int left = g.expander.right() + kPadding;
        const int titleHeight = QFontMetrics(titleFont(option.font)).height();
        const int subtitleHeight = QFontMetrics(subtitleFont(option.font)).height();
        // Centres title and subtitle as one block. The text width is clamped at 0 when the badges
        // use up the row.
        const int top = centre - (titleHeight + subtitleHeight) / 2;
        g.title = QRect(left, top, std::max(0, right - left), titleHeight);
        g.subtitle = QRect(left, top + titleHeight, std::max(0, right - left), subtitleHeight);
        return g;
    }
    // For entry rows at depth 2, left = rect.left + 32 + 8. The chevron sits at +40, the icon 4 px
    // after it at +64, and the text at +92. The chevron slot is reserved even for non-expandable
    // entries, so names at one depth line up.
    const int depth = index.data(TreeRowModel::DepthRole).toInt();
    const int left = r.left() + depth * kIndentStep + kPadding;
    g.chevron = QRect(left, centre - kIconSize / 2, kIconSize, kIconSize);
    g.icon = QRect(g.chevron.right() + 1 + 4, centre - kIconSize / 2, kIconSize, kIconSize);
    const QString status = index.data(TreeRowModel::StatusLabelRole).toString();
    // The status label takes the full row height at the far right, at least 12 px wide. The draft
    // dot goes to its left, and the name is elided into what remains.
    if (!status.isEmpty()) {
        const QFontMetrics metrics(labelFont(option.font));
        const int width = std::max(12, metrics.horizontalAdvance(status));
        g.status = QRect(right - width + 1, r.top(), width, r.height());
        right = g.status.left() - kPadding;
    }
    if (index.data(TreeRowModel::DraftRole).toBool()) {
        g.dot = QRect(right - kDotSize + 1, centre - kDotSize / 2, kDotSize, kDotSize);
        right = g.dot.left() - kPadding;
    }
    const int textLeft = g.icon.right() + 1 + kPadding;
    g.title = QRect(textLeft, r.top(), std::max(0, right - textLeft), r.height());
    return g;
}

// Each name and ARGB colour pair is rendered once, and later calls return the cached QIcon. The
// map is mutable because painting is const, and entries are not evicted.
QIcon TreeRowDelegate::icon(const QString& name, const QColor& color) const {
    const auto key = std::make_pair(name, color.rgba());
    auto it = icons_.find(key);
    if (it == icons_.end())
        it = icons_.emplace(key, materialIcon(name, color)).first;
    return it->second;
}

void TreeRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    const ColorScheme& scheme = themeOf(option.widget).scheme;
    // save and restore bracket the whole row, so the fonts, pens and brushes set by the paint
    // helpers do not carry over to the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool selected = index.data(TreeRowModel::SelectedRole).toBool();
    // The highlight tile is inset 4 px at the sides and 1 px top and bottom, so adjacent
    // highlighted rows stay visibly separate. Selection takes precedence over hover.
    const QRectF tile = QRectF(option.rect).adjusted(4, 1, -4, -1);
    if (selected || (option.state & QStyle::State_MouseOver)) {
        QPainterPath path;
        path.addRoundedRect(tile, 9, 9);
        painter->fillPath(path,
                          selected ? scheme.primaryContainer : withAlpha(scheme.onSurface, 0.08));
    }
    // Uses the same geometry that onExpander and toolTipAt compute, so clicks and tooltips match
    // what is drawn here.
    const Geometry geometry = geometryOf(option, index);
    if (index.data(TreeRowModel::KindRole).toInt() == int(TreeRowModel::RowKind::repository))
        paintRepository(painter, option, index, geometry);
    else
        paintEntry(painter, option, index, geometry);
    painter->restore();
}

void TreeRowDelegate::paintRepository(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index, const Geometry& g) const {
    const ColorScheme& scheme = themeOf(option.widget).scheme;
    const bool selected = index.data(TreeRowModel::SelectedRole).toBool();
    const QColor text = selected ? scheme.onPrimaryContainer : scheme.onSurface;
    const QColor muted = selected ? scheme.onPrimaryContainer : scheme.onSurfaceVariant;

    // For repository rows the model's icon is the expander chevron, or a folder or error glyph
    // when the repository is unavailable. Only the error case is tinted with the error colour.
    const QColor iconColor = index.data(TreeRowModel::ErrorRole).toBool() ? scheme.error : muted;
    icon(index.data(TreeRowModel::IconRole).toString(), iconColor)
        .paint(painter, centredSquare(g.expander, kIconSize));

    const QFont title = titleFont(option.font);
    painter->setFont(title);
    painter->setPen(text);
    // Name and subtitle are elided to their rectangle widths, so they stop short of the badges.
    painter->drawText(g.title, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(title).elidedText(index.data(Qt::DisplayRole).toString(),
                                                     Qt::ElideRight, g.title.width()));
    const QFont subtitle = subtitleFont(option.font);
    painter->setFont(subtitle);
    painter->setPen(muted);
    painter->drawText(
        g.subtitle, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(subtitle).elidedText(index.data(TreeRowModel::SubtitleRole).toString(),
                                          Qt::ElideRight, g.subtitle.width()));

    const QFont badge = badgeFont(option.font);
    painter->setFont(badge);
    // Each badge is a pill whose corner radius is half its height. The count is read again from
    // the model rather than stored in Geometry.
    const auto drawBadge = [&](const QRect& rect, int count, const QColor& fill,
                               const QColor& ink) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect), kBadgeHeight / 2.0, kBadgeHeight / 2.0);
        painter->fillPath(path, fill);
        painter->setPen(ink);
        painter->drawText(rect, Qt::AlignCenter, QString::number(count));
    };
    // The changed count uses the theme's colour for modified files, falling back to primary when
    // statusColor gives none.
    if (!g.changedBadge.isNull()) {
        const QColor fill =
            statusColor(FileState::modified, option.widget).value_or(scheme.primary);
        drawBadge(g.changedBadge, index.data(TreeRowModel::ChangedRole).toInt(), fill,
                  scheme.surface);
    }
    if (!g.untrackedBadge.isNull()) {
        drawBadge(g.untrackedBadge, index.data(TreeRowModel::UntrackedRole).toInt(),
                  scheme.surfaceContainerHighest, scheme.onSurfaceVariant);
    }
}

void TreeRowDelegate::paintEntry(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index, const Geometry& g) const {
    const ColorScheme& scheme = themeOf(option.widget).scheme;
    const bool selected = index.data(TreeRowModel::SelectedRole).toBool();
    const bool ignored = index.data(TreeRowModel::IgnoredRole).toBool();
    QColor text = selected ? scheme.onPrimaryContainer : scheme.onSurface;
    QColor iconColor = selected ? scheme.onPrimaryContainer : scheme.onSurfaceVariant;
    // Ignored entries draw their name in onSurfaceVariant at 60% alpha.
    if (ignored)
        text = withAlpha(scheme.onSurfaceVariant, 0.6);

    // This inner save and restore confines the 0.5 opacity for ignored entries to the chevron and
    // icon, so the name text is not dimmed a second time.
    painter->save();
    if (ignored)
        painter->setOpacity(0.5);
    // Only expandable entries draw a chevron; other entries leave its slot empty.
    if (index.data(TreeRowModel::ExpandableRole).toBool()) {
        const bool expanded = index.data(TreeRowModel::ExpandedRole).toBool();
        icon(expanded ? QStringLiteral("expand_more") : QStringLiteral("chevron_right"), iconColor)
            .paint(painter, g.chevron);
    }
    icon(index.data(TreeRowModel::IconRole).toString(), iconColor).paint(painter, g.icon);
    painter->restore();

    const QFont name = nameFont(option.font);
    painter->setFont(name);
    painter->setPen(text);
    painter->drawText(g.title, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(name).elidedText(index.data(Qt::DisplayRole).toString(),
                                                    Qt::ElideRight, g.title.width()));

    // The draft dot is an 8 px filled circle in the primary colour with no outline.
    if (!g.dot.isNull()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(scheme.primary);
        painter->drawEllipse(g.dot);
    }
    if (!g.status.isNull()) {
        const auto color =
            statusColor(FileState(index.data(TreeRowModel::StatusRole).toInt()), option.widget);
        // A state without a theme colour keeps its reserved rectangle but draws no text.
        if (color) {
            painter->setFont(labelFont(option.font));
            painter->setPen(*color);
            painter->drawText(g.status, Qt::AlignRight | Qt::AlignVCenter,
                              index.data(TreeRowModel::StatusLabelRole).toString());
        }
    }
}

bool TreeRowDelegate::onExpander(const QRect& rect, const QModelIndex& index,
                                 const QPoint& point) const {
    // Only expandable repository rows have a live expander. Entry chevrons do not count, and an
    // unavailable repository's folder or error icon is not a target.
    if (index.data(TreeRowModel::KindRole).toInt() != int(TreeRowModel::RowKind::repository) ||
        !index.data(TreeRowModel::ExpandableRole).toBool())
        return false;
    // A bare option is enough here, because the repository expander rectangle depends only on the
    // row rect, not on the font.
    QStyleOptionViewItem option;
    option.rect = rect;
    return geometryOf(option, index).expander.contains(point);
}

QString TreeRowDelegate::toolTipAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                                   const QPoint& point) const {
    if (onExpander(option.rect, index, point))
        return index.data(TreeRowModel::ExpandedRole).toBool() ? QStringLiteral("Collapse")
                                                               : QStringLiteral("Expand");
    const Geometry g = geometryOf(option, index);
    // The dot's hit area is widened 4 px on each side and 6 px top and bottom, turning the 8×8 dot
    // into a 16×20 target.
    if (!g.dot.isNull() && g.dot.adjusted(-4, -6, 4, 6).contains(point))
        return QStringLiteral("unsaved changes");
    // The status tooltip uses StatusNameRole, the state's name, rather than the label text drawn
    // in the row.
    if (!g.status.isNull() && g.status.contains(point))
        return index.data(TreeRowModel::StatusNameRole).toString();
    return {};
}

bool TreeRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Only tooltip events with a view are handled here; everything else keeps the base class
    // behaviour.
    if (!event || !view || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString tip = toolTipAt(option, index, event->pos());
    // An empty tip hides any tooltip still showing from another part of the row. It then ignores
    // the event and returns false, so the view does not treat it as handled.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    QToolTip::showText(event->globalPos(), tip, view->viewport());
    return true;
}

}  // namespace veltrin::ui
