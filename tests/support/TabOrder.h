#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtTest>

#include <algorithm>

// Where Tab goes in a window, against the order in which a reader meets its controls.
namespace TabOrder {

// A control Tab stops at, as Qt's own focus chain walk picks them.
inline bool IsTabStop(const QWidget *widget, const QWidget *window)
{
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy() &&
           widget->isVisibleTo(window) && widget->isEnabled();
}

// Presses `key` as the keyboard sends it: the press to the control with the focus, the
// release to the one that has it by then. Returns where the focus is afterwards.
inline QWidget *Press(Qt::Key key)
{
    QTest::keyPress(QApplication::focusWidget(), key);
    QTest::keyRelease(QApplication::focusWidget(), key);
    return QApplication::focusWidget();
}

inline QString NameOf(const QWidget *widget)
{
    if (!widget->objectName().isEmpty())
        return widget->objectName();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget); button && !button->text().isEmpty())
        return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()), button->text());
    return QString::fromLatin1(widget->metaObject()->className());
}

inline QStringList Names(const QList<QWidget *> &widgets)
{
    QStringList names;
    for (const QWidget *widget : widgets)
        names << NameOf(widget);
    return names;
}

// The tab stops in the order Tab visits them, starting at `first`.
inline QList<QWidget *> Chain(QWidget *window, QWidget *first)
{
    QList<QWidget *> chain;
    QWidget *widget = first;
    do {
        if (IsTabStop(widget, window) && window->isAncestorOf(widget))
            chain << widget;
        widget = widget->nextInFocusChain();
    } while (widget != first);
    return chain;
}

namespace Detail {
struct Block {
    QWidget *widget;
    QRect place;  // in the window's coordinates
};

// `blocks` cut where a line across them crosses none, along the axis that `start` and `end`
// measure (top and bottom: into rows; left and right: into columns). Controls that touch
// are not cut apart. One part when no line can be drawn.
template <typename Start, typename End>
QList<QList<Block>> CutAlong(QList<Block> blocks, Start start, End end)
{
    std::stable_sort(blocks.begin(), blocks.end(),
                     [&](const Block &a, const Block &b) { return start(a.place) < start(b.place); });
    QList<QList<Block>> parts;
    int reach = 0;
    for (const Block &block : blocks) {
        if (parts.isEmpty() || start(block.place) > reach)
            parts.append(QList<Block>());
        parts.last().append(block);
        reach = parts.last().size() == 1 ? end(block.place) : std::max(reach, end(block.place));
    }
    return parts;
}

inline bool HoldsTabStop(const QWidget *widget, const QWidget *window)
{
    for (const QWidget *child : widget->findChildren<QWidget *>())
        if (IsTabStop(child, window))
            return true;
    return false;
}

inline void AppendInReadingOrder(QWidget *container, QWidget *window, QList<QWidget *> &order);

// Rows first, top to bottom, then the columns of a row, left to right, each part read the
// same way: a form's rows, a window's lists side by side. Blocks that overlap where nothing
// can be cut are read by their tops, then lefts.
inline void AppendBlocks(const QList<Block> &blocks, QWidget *window, QList<QWidget *> &order)
{
    if (blocks.size() > 1) {
        const auto top = [](const QRect &r) { return r.top(); };
        const auto belowBottom = [](const QRect &r) { return r.bottom() + 1; };
        const auto left = [](const QRect &r) { return r.left(); };
        const auto pastRight = [](const QRect &r) { return r.right() + 1; };
        for (const QList<QList<Block>> &parts : {CutAlong(blocks, top, belowBottom), CutAlong(blocks, left, pastRight)}) {
            if (parts.size() > 1) {
                for (const QList<Block> &part : parts)
                    AppendBlocks(part, window, order);
                return;
            }
        }
    }
    QList<Block> sorted = blocks;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Block &a, const Block &b) {
        return std::pair(a.place.top(), a.place.left()) < std::pair(b.place.top(), b.place.left());
    });
    for (const Block &block : sorted) {
        if (IsTabStop(block.widget, window))
            order << block.widget;
        else
            AppendInReadingOrder(block.widget, window, order);
    }
}

// A panel that holds controls is read as a whole, where it stands.
inline void AppendInReadingOrder(QWidget *container, QWidget *window, QList<QWidget *> &order)
{
    QList<Block> blocks;
    for (QWidget *child : container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() || !child->isVisibleTo(window))
            continue;
        if (IsTabStop(child, window) || HoldsTabStop(child, window))
            blocks.append({child, QRect(child->mapTo(window, QPoint(0, 0)), child->size())});
    }
    AppendBlocks(blocks, window, order);
}
}

// The tab stops as a reader meets them: rows from top to bottom, and within a row its
// columns from left to right, each read the same way; a panel's controls together.
inline QList<QWidget *> ReadingOrder(QWidget *window)
{
    QList<QWidget *> order;
    Detail::AppendInReadingOrder(window, window, order);
    return order;
}

// Empty when Tab, going round from the first control read, meets the controls in reading
// order; otherwise both orders. Tab goes round, so where it starts does not count.
inline QString Mismatch(QWidget *window)
{
    const QList<QWidget *> reading = ReadingOrder(window);
    if (reading.isEmpty())
        return QString();
    const QList<QWidget *> chain = Chain(window, reading.first());
    if (chain == reading)
        return QString();
    return QStringLiteral("Tab: %1\nread: %2").arg(Names(chain).join(QStringLiteral(", ")),
                                                   Names(reading).join(QStringLiteral(", ")));
}
}
