#include "FolderListBox.h"

#include "FileNameBytes.h"
#include "FolderListing.h"
#include "HandlerGuard.h"

#include <QDir>
#include <QFileIconProvider>

namespace {
constexpr int kPathRole = Qt::UserRole;

// The folders a clean absolute path lies in, from the root down, the path itself last. Made
// from the text alone: a walk up through the file system would go by Qt's file name codec.
QStringList FolderChain(const QString &path)
{
    QStringList chain{QStringLiteral("/")};
    for (qsizetype slash = path.indexOf(u'/', 1); slash > 0; slash = path.indexOf(u'/', slash + 1))
        chain << path.left(slash);
    if (path != u"/")
        chain << path;
    return chain;
}
}

FolderListBox::FolderListBox(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemActivated, this,
            Guarded([this](QListWidgetItem *item) { SetPath(item->data(kPathRole).toString()); }));
}

bool FolderListBox::SetPath(const QString &folder)
{
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    // A path that is no folder fails to open as one: no separate check.
    QStringList folders;
    if (!ReadFolder(path, nullptr, &folders))
        return false;
    folders.sort(Qt::CaseInsensitive);
    clear();
    const QIcon opened = QFileIconProvider().icon(QFileIconProvider::Folder);
    // The folders it lies in, from the root down, each one step further in.
    const QStringList chain = FolderChain(path);
    int depth = 0;
    for (const QString &step : chain) {
        const QString caption = step == u"/" ? step : ShownFileName(QFileInfo(step).fileName());
        auto *item = new QListWidgetItem(opened, QString(depth * 2, u' ') + caption, this);
        item->setData(kPathRole, step);
        ++depth;
    }
    const QString base = path.endsWith(u'/') ? path : path + u'/';
    for (const QString &name : folders) {
        if (name.startsWith(u'.'))
            continue;
        auto *item = new QListWidgetItem(opened, QString(depth * 2, u' ') + ShownFileName(name), this);
        item->setData(kPathRole, base + name);
    }
    // The opened folder stands out: it is what OK takes while nothing is highlighted.
    QListWidgetItem *openedEntry = item(int(chain.size()) - 1);
    QFont bold = openedEntry->font();
    bold.setBold(true);
    openedEntry->setFont(bold);
    path_ = path;
    setCurrentRow(int(chain.size()) - 1);
    clearSelection();
    return true;
}

QString FolderListBox::HighlightedPath() const
{
    const QList<QListWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? path_ : selected.first()->data(kPathRole).toString();
}
