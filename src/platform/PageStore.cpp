#include "PageStore.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <numeric>

namespace {
// The page on screen and the two before it: paging back and forth decodes nothing again.
constexpr std::size_t kRecentPages = 3;

template <typename Recent> auto FindPage(Recent &recent, int index)
{
    return std::find_if(recent.begin(), recent.end(), [index](const auto &entry) { return entry.first == index; });
}

// A page buffer written once through, so that its memory is the process's own before a page
// decodes into it.
QImage WrittenBuffer(QSize size, QImage::Format format)
{
    QImage buffer = NewPageImage(size, format);
    if (!buffer.isNull())
        buffer.fill(0);
    return buffer;
}
}

void PageStore::Reset(std::unique_ptr<ImagePages> source)
{
    source_ = std::move(source);
    changed_.clear();
    recent_.clear();
    ready_.reset();
}

const QImage *PageStore::Held(int index) const
{
    const auto changed = changed_.find(index);
    if (changed != changed_.end())
        return &changed->second;
    const auto recent = FindPage(recent_, index);
    return recent != recent_.end() ? &recent->second : nullptr;
}

const QImage *PageStore::Show(int index)
{
    if (const auto changed = changed_.find(index); changed != changed_.end())
        return &changed->second;
    const auto recent = FindPage(recent_, index);
    if (recent != recent_.end()) {
        std::rotate(recent_.begin(), recent, recent + 1);
        return &recent_.front().second;
    }
    if (!source_)
        return nullptr;
    // The page let go makes room for the new one, or else the buffer made ready for it.
    QImage buffer;
    if (recent_.size() >= kRecentPages) {
        buffer = std::move(recent_.back().second);
        recent_.pop_back();
    } else if (ready_) {
        // Taken, not copied: a buffer shared would be copied afresh as soon as it is written.
        buffer = ready_->takeResult();
        ready_.reset();
    }
    const bool first = recent_.empty();
    QImage page = source_->Decode(index, std::move(buffer));
    if (page.isNull())
        return nullptr;
    recent_.emplace_front(index, std::move(page));
    if (!first)
        MakeBufferReady();
    return &recent_.front().second;
}

void PageStore::MakeBufferReady()
{
    // One at a time, each made while a page is looked at; a page of another size or format
    // decodes into fresh memory as before.
    if (recent_.empty())
        return;
    const std::size_t kept = std::min(kRecentPages, std::size_t(std::max(0, Count())));
    if (ready_ || !source_->DecodesFromFile() || recent_.size() >= kept)
        return;
    const QImage &shown = recent_.front().second;
    ready_ = QtConcurrent::run(WrittenBuffer, shown.size(), shown.format());
}

const uchar *PageStore::ReadyMemory() const { return ready_ ? ready_->result().constBits() : nullptr; }

QImage PageStore::Look(int index)
{
    if (const QImage *held = Held(index))
        return *held;
    return source_ ? source_->Decode(index) : QImage();
}

QImage &PageStore::Change(int index)
{
    const auto recent = FindPage(recent_, index);
    if (recent != recent_.end()) {
        changed_[index] = std::move(recent->second);
        recent_.erase(recent);
    }
    return changed_[index];
}


qint64 PageStore::ChangedBytes() const
{
    return std::accumulate(changed_.begin(), changed_.end(), qint64(0),
                           [](qint64 total, const auto &entry) { return total + entry.second.sizeInBytes(); });
}
