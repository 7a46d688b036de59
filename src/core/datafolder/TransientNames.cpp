/*
 * Builds the hidden names that mark work in progress in the data folder and reads them back into a
 * kind, a writer's id and a file. No state is kept between calls: what a later repair learns here
 * comes from the name's text alone, so the builders and the two parsers must agree on every prefix
 * and separator. An id comes from the random generator, is tried by the caller's own file step
 * until a name is free, and is then set before the file's name with a "-" between.
 */
#include "TransientNames.h"

#include "platform/DbError.h"

#include <QRandomGenerator>

#include <algorithm>
#include <utility>

namespace {
// These texts are also read from folders that earlier runs left: with one changed, a file already
// named by it would parse as None. Each ends in "-" and none begins another, so the order in which
// the parser tries them does not matter.
const QString kIncoming = kTransientPrefix + QStringLiteral("incoming-");
const QString kNaming = kTransientPrefix + QStringLiteral("naming-");
const QString kRemoval = kTransientPrefix + QStringLiteral("removing-");
const QString kReplacement = kTransientPrefix + QStringLiteral("version-");
const QString kKept = kTransientPrefix + QStringLiteral("kept-");
const QString kStepBegun = kTransientPrefix + QStringLiteral("step-");
// The one name earlier versions kept every step's old version of a file under.
const QString kPrevious = kTransientPrefix + QStringLiteral("previous-");
// The one name earlier versions gave every writer's new version of a file, which a data
// folder may still hold: repaired as a replacement.
const QString kSharedReplacement = kTransientPrefix + QStringLiteral("replacing-");
// An older name of a scan's next page, which a data folder may still hold: repaired as a
// replacement.
const QString kScanPage = kTransientPrefix + QStringLiteral("page-");
// platform/ImageFiles.cpp names a save's temporary so.
const QString kSave = kTransientPrefix + QStringLiteral("save-");
const QString kStaging = kTransientPrefix + QStringLiteral("staging-");

// "<id>-<file>" of the names that carry a writer's id; the id holds no "-".
TransientName WithId(TransientKind named, TransientKind unnamed, const QString &rest)
{
    // The first "-" ends the id, so a file name may hold more of them: "a1-b-c.tif" gives id "a1"
    // and file "b-c.tif".
    const qsizetype dash = rest.indexOf(u'-');
    if (dash < 0)
        return {unnamed, rest, QString()};
    return {named, rest.left(dash), rest.mid(dash + 1)};
}
}

TransientName ParseTransientName(const QString &name)
{
    if (name.startsWith(kIncoming))
        return WithId(TransientKind::IncomingNamed, TransientKind::Incoming, name.mid(kIncoming.size()));
    for (const auto &[prefix, kind] : {std::pair{kNaming, TransientKind::Naming},
                                       std::pair{kReplacement, TransientKind::Replacement},
                                       std::pair{kKept, TransientKind::Kept}})
        if (name.startsWith(prefix)) {
            TransientName record = WithId(kind, TransientKind::None, name.mid(prefix.size()));
            // Without a "-" the helper still fills in the id, so a wholly empty result is returned
            // instead of None with a stray id.
            return record.kind == TransientKind::None ? TransientName{} : record;
        }
    // No id in these: all that follows the prefix is the file, its own "-" included. A shared or
    // page name thus gives a Replacement with an empty id.
    for (const auto &[prefix, kind] : {std::pair{kRemoval, TransientKind::Removal},
                                       std::pair{kStepBegun, TransientKind::StepBegun},
                                       std::pair{kPrevious, TransientKind::Previous},
                                       std::pair{kSharedReplacement, TransientKind::Replacement},
                                       std::pair{kScanPage, TransientKind::Replacement}})
        if (name.startsWith(prefix))
            return {kind, QString(), name.mid(prefix.size())};
    if (name.startsWith(kSave))
        return {TransientKind::Save, QString(), QString()};
    if (name.startsWith(kStaging))
        return {TransientKind::Staging, QString(), QString()};
    return {};
}

QString NewTransientId() { return QString::number(QRandomGenerator::system()->generate64(), 36); }

bool IsTransientId(const QString &text)
{
    // Base-36 digits, 13 at most for 64 bits.
    return !text.isEmpty() && text.size() <= 13 && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z');
           });
}

QString UnderFreeTransientId(const std::function<void(const QString &name)> &create,
                             const std::function<QString(const QString &id)> &nameOf)
{
    for (int attempt = 0;; ++attempt) {
        const QString id = NewTransientId();
        try {
            create(nameOf(id));
            return id;
        } catch (const DbError &error) {
            // Only a taken name earns a fresh id, so `create` must refuse an existing file with
            // FileExists rather than replace it. Attempts count from 0, so the 101st failure is
            // thrown on to the caller.
            if (error.number != ErrorNumber::FileExists || attempt == 100)
                throw;
        }
    }
}

QString IncomingName(const QString &id) { return kIncoming + id; }
QString IncomingNamedName(const QString &id, const QString &finalName) { return kIncoming + id + u'-' + finalName; }
QString NamingRecordName(const QString &id, const QString &finalName) { return kNaming + id + u'-' + finalName; }
QString LegacyRemovalMarkOf(const QString &name) { return kRemoval + name; }
// No prefix here, as the folder that holds the marks is itself hidden; ParseTransientName does not
// know this form, ParseRemovalMark does.
QString RemovalMarkName(const QString &removalId, const QString &entry) { return removalId + u'-' + entry; }

TransientName ParseRemovalMark(const QString &name)
{
    const TransientName mark = WithId(TransientKind::Removal, TransientKind::None, name);
    // Stricter than the other parser: "a1-x.tif" is a mark, while "A1-x.tif", "a1-" and "x.tif"
    // give None, which SettleRemovalMarks passes over.
    return IsTransientId(mark.id) && !mark.file.isEmpty() ? mark : TransientName{};
}
QString ReplacementNameOf(const QString &id, const QString &name) { return kReplacement + id + u'-' + name; }
QString SharedReplacementNameOf(const QString &name) { return kSharedReplacement + name; }
QString KeptVersionName(const QString &stepId, const QString &name) { return kKept + stepId + u'-' + name; }
QString StepBegunName(const QString &name) { return kStepBegun + name; }
QString LegacyKeptVersionName(const QString &name) { return kPrevious + name; }
QString StagingName(const QString &id, const QString &extension) { return kStaging + id + extension; }
