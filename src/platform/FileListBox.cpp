/*
 * Fills a list widget with a folder's files, showing a readable form of each name while the exact
 * one stays in the item's UserRole data, from which the getters answer.
 */
#include "FileListBox.h"

#include "FileNameBytes.h"
#include "FolderListing.h"

FileListBox::FileListBox(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
}

bool FileListBox::SetPath(const QString &folder)
{
    QStringList names;
    // path_ and the entries change only after this succeeds, so they keep describing the same
    // folder.
    if (!ReadFolder(folder, &names, nullptr))
        return false;
    names.removeIf([](const QString &name) { return name.startsWith(u'.'); });
    path_ = folder;
    clear();
    for (const QString &name : names) {
        auto *entry = new QListWidgetItem(ShownFileName(name), this);
        entry->setData(Qt::UserRole, name);
    }
    return true;
}

QString FileListBox::FullPath(const QString &name) const
{
    return (path_.endsWith(u'/') ? path_ : path_ + u'/') + name;
}

QString FileListBox::CurrentFileName() const
{
    const QListWidgetItem *entry = currentItem();
    return entry ? entry->data(Qt::UserRole).toString() : QString();
}

QStringList FileListBox::SelectedFileNames() const
{
    QStringList names;
    // Walking the rows gives list order, whatever order the entries were clicked in.
    for (int row = 0; row < count(); ++row)
        if (item(row)->isSelected())
            names << item(row)->data(Qt::UserRole).toString();
    return names;
}
