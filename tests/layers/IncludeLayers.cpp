#include "IncludeLayers.h"

#include "SourceTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QQueue>
#include <QRegularExpression>
#include <QSet>

namespace {

using IncludeGraph = QHash<QString, QStringList>;  // file -> the tree's files it includes

// The layers from the bottom up. Every folder not named here holds a subsystem; the
// subsystems share the layer between views and mainwindow.
const QString kSubsystems = QStringLiteral("a subsystem");
const QStringList kLayers = {QStringLiteral("platform"), QStringLiteral("core"),      QStringLiteral("views"),
                             kSubsystems,                QStringLiteral("mainwindow"), QStringLiteral("app")};

QString FolderOf(const QString &path) { return path.section(u'/', 0, 0); }

QString LayerOf(const QString &folder) { return kLayers.contains(folder) ? folder : kSubsystems; }

bool IsSubsystem(const QString &folder) { return LayerOf(folder) == kSubsystems; }

// Why `header` may not be reached from a file of `folder`; empty when it may.
QString RefusalOf(const QString &folder, const QString &header)
{
    const QString layer = LayerOf(folder);
    const QString headerLayer = LayerOf(FolderOf(header));
    if (kLayers.indexOf(headerLayer) <= kLayers.indexOf(layer))
        return QString();
    return QStringLiteral("%1 lies below %2 and includes nothing of it").arg(layer, headerLayer);
}

// The tree's file an include names, or empty: beside the including file first (quoted
// only), then from the root, which is on every target's include path.
QString Resolve(const QString &file, const QString &name, bool quoted, const QSet<QString> &tree)
{
    QStringList candidates;
    if (quoted)
        candidates << QDir::cleanPath(QFileInfo(file).path() + u'/' + name);
    candidates << QDir::cleanPath(name);
    for (const QString &candidate : candidates)
        if (tree.contains(candidate))
            return candidate;
    return QString();
}

IncludeGraph ReadIncludes(const QDir &root, const QStringList &files)
{
    static const QRegularExpression includeLine(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^">]+)[">])"),
                                                QRegularExpression::MultilineOption);
    const QSet<QString> tree(files.cbegin(), files.cend());
    IncludeGraph graph;
    for (const QString &file : files) {
        QFile source(root.filePath(file));
        if (!source.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(source.readAll());
        QStringList &included = graph[file];
        for (auto it = includeLine.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const QString header = Resolve(file, match.captured(2), match.captured(1) == u"\"", tree);
            if (!header.isEmpty())
                included << header;
        }
    }
    return graph;
}

// Every header `file` reaches, each with the shortest chain of headers on the way to it.
QHash<QString, QStringList> ReachedHeaders(const IncludeGraph &graph, const QString &file)
{
    QHash<QString, QStringList> chains;
    QQueue<QString> queue;
    queue.enqueue(file);
    chains.insert(file, {});
    while (!queue.isEmpty()) {
        const QString current = queue.dequeue();
        for (const QString &header : graph.value(current)) {
            if (chains.contains(header))
                continue;
            QStringList chain = chains.value(current);
            if (current != file)
                chain << current;
            chains.insert(header, chain);
            queue.enqueue(header);
        }
    }
    chains.remove(file);
    return chains;
}

QStringList LayerViolations(const IncludeGraph &graph, const QStringList &files)
{
    QStringList violations;
    for (const QString &file : files) {
        const QHash<QString, QStringList> reached = ReachedHeaders(graph, file);
        QStringList headers = reached.keys();
        headers.sort();
        for (const QString &header : headers) {
            const QString refusal = RefusalOf(FolderOf(file), header);
            if (refusal.isEmpty())
                continue;
            const QStringList &chain = reached.value(header);
            violations << QStringLiteral("%1 includes %2%3 (%4)")
                              .arg(file, header,
                                   chain.isEmpty() ? QString() : QStringLiteral(" through ") + chain.join(u" > "),
                                   refusal);
        }
    }
    return violations;
}

// One include that makes a subsystem folder depend on another: the first in file order.
struct FolderEdge {
    QString file;
    QString header;
};
using FolderGraph = QMap<QString, QMap<QString, FolderEdge>>;  // folder -> folder it includes

FolderGraph SubsystemEdges(const IncludeGraph &graph, const QStringList &files)
{
    FolderGraph edges;
    for (const QString &file : files) {
        const QString from = FolderOf(file);
        if (!IsSubsystem(from))
            continue;
        for (const QString &header : graph.value(file)) {
            const QString to = FolderOf(header);
            if (to != from && IsSubsystem(to) && !edges[from].contains(to))
                edges[from].insert(to, {file, header});
        }
    }
    return edges;
}

// The shortest way from `start` through other folders back to it, as the folders passed
// (start first, not repeated at the end); empty when none leads back.
QStringList CircleThrough(const FolderGraph &edges, const QString &start)
{
    QHash<QString, QString> cameFrom;
    QQueue<QString> queue;
    queue.enqueue(start);
    while (!queue.isEmpty()) {
        const QString current = queue.dequeue();
        for (const QString &next : edges.value(current).keys()) {
            if (next == start) {
                QStringList circle{current};
                while (circle.first() != start)
                    circle.prepend(cameFrom.value(circle.first()));
                return circle;
            }
            if (cameFrom.contains(next))
                continue;
            cameFrom.insert(next, current);
            queue.enqueue(next);
        }
    }
    return {};
}

// One line per circle of subsystem folders that include each other, directly or through
// further subsystems, named by the include that leaves its first folder.
QStringList CircleViolations(const IncludeGraph &graph, const QStringList &files)
{
    const FolderGraph edges = SubsystemEdges(graph, files);
    QStringList violations;
    QSet<QStringList> reported;
    for (const QString &start : edges.keys()) {
        const QStringList circle = CircleThrough(edges, start);
        QStringList members = circle;
        members.sort();
        if (circle.isEmpty() || reported.contains(members))
            continue;
        reported.insert(members);
        QStringList steps;
        for (qsizetype i = 0; i < circle.size(); ++i) {
            const FolderEdge &edge = edges.value(circle[i]).value(circle[(i + 1) % circle.size()]);
            steps << QStringLiteral("%1 includes %2").arg(edge.file, edge.header);
        }
        violations << QStringLiteral("%1 (subsystems include each other in a circle: %2 > %3)")
                          .arg(steps.join(QStringLiteral("; ")), circle.join(u" > "), start);
    }
    return violations;
}

}  // namespace

QStringList IncludeLayerViolations(const QString &sourceRoot)
{
    const QDir root(sourceRoot);
    QStringList files = SourceFiles(sourceRoot);
    files.sort();
    const IncludeGraph graph = ReadIncludes(root, files);
    return LayerViolations(graph, files) + CircleViolations(graph, files);
}
