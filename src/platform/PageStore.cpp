#include "PageStore.h"

#include <algorithm>
#include <numeric>

namespace {
// The page on screen and the two before it: paging back and forth decodes nothing again.
constexpr std::size_t kRecentPages = 3;

template <typename Recent> auto FindPage(Recent &recent, int index)
{
    return std::find_if(recent.begin(), recent.end(), [index](const auto &entry) { return entry.first == index; });
}
}

void PageStore::Reset(std::unique_ptr<ImagePages> source)
{
    source_ = std::move(source);
    changed_.clear();
    recent_.clear();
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
    // The page let go makes room for the new one: paging through a long scan then writes into
    // memory already held rather than fresh pages of it.
    QImage leaving;
    if (recent_.size() >= kRecentPages) {
        leaving = std::move(recent_.back().second);
        recent_.pop_back();
    }
    QImage page = source_->Decode(index, std::move(leaving));
    if (page.isNull())
        return nullptr;
    recent_.emplace_front(index, std::move(page));
    return &recent_.front().second;
}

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
