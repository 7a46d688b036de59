#pragma once

#include "ImageFiles.h"

#include <QFuture>
#include <QImage>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <utility>

// The pages of the document a control shows. A page is decoded when it is asked for; the
// few shown last stay decoded for paging back and forth, and so does every page that was
// changed (drawn on, turned, replaced), since until it is saved its change lives nowhere
// else. Any other page is let go: a long colour scan never sits in memory whole.
//
// A page decodes into memory the process already holds: the buffer of the page let go, or,
// while fewer pages are held than that, a buffer of the shown page's size and format made
// ready beside it while the page is looked at. Memory a process takes afresh costs far more
// to write the first time than memory it has written before; the recent pages and the ready
// buffer together never outnumber the recent pages kept.
class PageStore {
public:
    void Reset(std::unique_ptr<ImagePages> source);
    int Count() const { return source_ ? source_->Count() : 0; }
    ImagePages *Source() const { return source_.get(); }

    // The page as it is now when it is held decoded; null otherwise.
    const QImage *Held(int index) const;
    // The page as it is now, decoded when it is not held and then held among the recent
    // ones; null when its data proves damaged. A page decoded beside others is followed by a
    // buffer made ready for the next one; after the first page, the owner asks for that
    // buffer (MakeBufferReady) once the store is the one in use, since until then the pages
    // of the document it replaces may still be held.
    const QImage *Show(int index);
    // Makes a buffer of the page shown last ready in the background, while the recent pages
    // and it stay within those kept and the pages are read from the file.
    void MakeBufferReady();
    // The page as it is now, decoded when it is not held but not kept.
    QImage Look(int index);

    // The page to change in place, held from now on; the page must be held (Show).
    QImage &Change(int index);
    const std::map<int, QImage> &ChangedPages() const { return changed_; }

    // The memory the changed pages take.
    qint64 ChangedBytes() const;

    // How many pages are held decoded, changed or recent.
    int HeldCount() const { return int(changed_.size() + recent_.size()); }
    // Where the pixels of the buffer made ready for the next page decoded lie, once it is
    // ready; null when none is being made.
    const uchar *ReadyMemory() const;

private:
    std::unique_ptr<ImagePages> source_;
    std::map<int, QImage> changed_;
    // The unchanged pages shown last, the latest at the front.
    std::deque<std::pair<int, QImage>> recent_;
    std::optional<QFuture<QImage>> ready_;
};
