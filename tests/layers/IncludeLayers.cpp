#include "IncludeLayers.h"

#include "SourceTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QQueue>
#include <QRegularExpression>
#include <QSet>

namespace {

const QString kMainWindowClass = QStringLiteral("mainwindow/frmMain.h");

using IncludeGraph = QHash<QString, QStringList>;  // file -> the tree's files it includes

QString FolderOf(const QString &path) { return path.section(u'/', 0, 0); }

// Why `header` may not be reached from a file of `folder`; empty when it may.
QString RefusalOf(const QString &folder, const QString &header)
{
    const QString headerFolder = FolderOf(header);
    if (folder == u"platform" && headerFolder != u"platform")
        return QStringLiteral("platform includes only platform");
    if (folder == u"core" && headerFolder != u"core" && headerFolder != u"platform")
        return QStringLiteral("core includes only core and platform");
    if (header == kMainWindowClass && folder != u"mainwindow" && folder != u"app")
        return QStringLiteral("only mainwindow and app include the main window's class");
    return QString();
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

}  // namespace

QStringList IncludeLayerViolations(const QString &sourceRoot)
{
    const QDir root(sourceRoot);
    const QStringList files = SourceFiles(sourceRoot);
    const IncludeGraph graph = ReadIncludes(root, files);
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
