/*
 * Turns the text of an strace log into a list of calls with the files each one names. ReadTrace
 * matches the log line by line and pairs the two halves of a call that another thread interrupted.
 * The argument text is then split into tokens, each token is classed as descriptor, string or
 * other, and ReadArguments picks paths and flags by the call's name. Nothing is kept between two
 * reads except the compiled patterns.
 */
#include "SyscallTrace.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace {
// One argument as strace shows it: a descriptor with its path ("5</a/b>"), a string
// ("\"name\""), or anything else (flags, numbers, AT_FDCWD) as it stands.
struct Argument {
    enum class Kind { Descriptor, Text, Other } kind = Kind::Other;
    QString value;
};

QString Unescaped(const QString &quoted)
{
    QString text;
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        if (quoted[i] == u'\\' && i + 1 < quoted.size())
            ++i;
        text += quoted[i];
    }
    return text;
}

Argument ArgumentOf(const QString &token)
{
    static const QRegularExpression descriptor(QStringLiteral("^\\d+<(.*)>$"));
    if (const QRegularExpressionMatch match = descriptor.match(token); match.hasMatch())
        return {Argument::Kind::Descriptor, match.captured(1)};
    if (token.startsWith(u'"')) {
        // The last quote ends the string, so anything strace puts after it, such as the dots of a
        // shortened string, is left out.
        const qsizetype end = token.lastIndexOf(u'"');
        return {Argument::Kind::Text, Unescaped(token.mid(1, end - 1))};
    }
    return {Argument::Kind::Other, token};
}

// The arguments between a call's parentheses, split at the commas outside strings,
// descriptors' paths and brackets.
QList<Argument> ArgumentsOf(const QString &text)
{
    QList<Argument> arguments;
    QString token;
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            token += c;
            // An escaped character is taken together with its backslash, so that \" does not end
            // the string.
            if (c == u'\\' && i + 1 < text.size())
                token += text[++i];
            else if (c == u'"')
                quoted = false;
            continue;
        }
        if (c == u'"') {
            quoted = true;
        } else if (c == u'<' || c == u'[' || c == u'{' || c == u'(') {
            ++depth;
        } else if (c == u'>' || c == u']' || c == u'}' || c == u')') {
            --depth;
        } else if (c == u',' && depth == 0) {
            arguments << ArgumentOf(token.trimmed());
            token.clear();
            continue;
        }
        token += c;
    }
    if (!token.trimmed().isEmpty())
        arguments << ArgumentOf(token.trimmed());
    return arguments;
}

// A path argument joined to the folder descriptor it is relative to.
QString Joined(const Argument &folder, const Argument &path)
{
    if (path.value.startsWith(u'/') || folder.kind != Argument::Kind::Descriptor)
        return path.value;
    return folder.value + u'/' + path.value;
}

void ReadArguments(TracedCall &call, const QList<Argument> &arguments)
{
    // An index past the end gives an empty argument of kind Other: renameat, with four arguments,
    // gets empty flags this way.
    const auto at = [&arguments](qsizetype i) { return i < arguments.size() ? arguments[i] : Argument{}; };
    if (call.name == u"unlinkat") {
        call.paths << Joined(at(0), at(1));
    } else if (call.name == u"renameat" || call.name == u"renameat2" || call.name == u"linkat") {
        call.paths << Joined(at(0), at(1)) << Joined(at(2), at(3));
        call.flags = at(4).value;
    } else if (call.name == u"sync_file_range") {
        call.paths << at(0).value;
        call.flags = at(3).value;
    } else {
        // fsync, write and the like name their descriptor; unlink and rename their paths.
        for (const Argument &argument : arguments)
            if (argument.kind != Argument::Kind::Other)
                call.paths << argument.value;
        // The loop also collects the data of a write: write(5</a/b>, "xy", 2) gives /a/b and xy,
        // and only /a/b may stay. The calls named here keep both of their paths.
        if (call.name != u"unlink" && call.name != u"rename" && call.name != u"link")
            call.paths = call.paths.mid(0, 1);
    }
}
}

QList<TracedCall> ReadTrace(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // "PID name(arguments) = result", or a call cut in two by another thread's:
    // "PID name(arguments <unfinished ...>" and later "PID <... name resumed>rest) = result".
    static const QRegularExpression whole(QStringLiteral("^(\\d+)\\s+(\\w+)\\((.*)\\)\\s+=\\s+(-?\\d+)"));
    static const QRegularExpression unfinished(QStringLiteral("^(\\d+)\\s+(\\w+)\\((.*) <unfinished \\.\\.\\.>$"));
    static const QRegularExpression resumed(
        QStringLiteral("^(\\d+)\\s+<\\.\\.\\. (\\w+) resumed>(.*)\\)\\s+=\\s+(-?\\d+)"));
    QList<TracedCall> calls;
    QHash<int, TracedCall> open;
    // Keyed by pid like `open`, since a thread has at most one call under way; both entries are
    // taken out when it resumes.
    QHash<int, QString> openArguments;
    int line = 0;
    while (!file.atEnd()) {
        const QString text = QString::fromUtf8(file.readLine()).trimmed();
        // Counted for lines that match no pattern too, so that `began` and `ended` remain true
        // line numbers, from 1.
        ++line;
        if (const QRegularExpressionMatch match = whole.match(text); match.hasMatch()) {
            TracedCall call{match.captured(1).toInt(), match.captured(2), {}, {}, match.captured(4).toLongLong(),
                            line, line};
            ReadArguments(call, ArgumentsOf(match.captured(3)));
            calls << call;
        } else if (const QRegularExpressionMatch match = unfinished.match(text); match.hasMatch()) {
            const int pid = match.captured(1).toInt();
            open.insert(pid, TracedCall{pid, match.captured(2), {}, {}, 0, line, 0});
            openArguments.insert(pid, match.captured(3));
        } else if (const QRegularExpressionMatch match = resumed.match(text); match.hasMatch()) {
            const int pid = match.captured(1).toInt();
            // The beginning of this call was not seen, so its arguments are incomplete and it is
            // passed over.
            if (!open.contains(pid))
                continue;
            TracedCall call = open.take(pid);
            call.result = match.captured(4).toLongLong();
            call.ended = line;
            // The halves are joined before splitting, because the cut can fall between any two
            // arguments.
            ReadArguments(call, ArgumentsOf(openArguments.take(pid) + match.captured(3)));
            calls << call;
        }
    }
    std::stable_sort(calls.begin(), calls.end(), [](const TracedCall &a, const TracedCall &b) { return a.began < b.began; });
    return calls;
}
