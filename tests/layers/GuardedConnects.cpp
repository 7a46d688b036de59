/*
 * Finds connect() calls whose handler is not wrapped in Guarded(), by scanning text with regular
 * expressions rather than parsing C++. CodeOnly first blanks a file's text, so that neither a
 * comment nor a literal can look like a call or unbalance the brackets. Arguments then splits the
 * call at its commas, a trailing connection type is dropped, and the last argument left is taken
 * as the handler. Because blanking keeps positions, a match's offset gives the file's line
 * directly.
 */
#include "GuardedConnects.h"

#include "SourceTree.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// Qt's slots that need no guard, each with why.
struct Exemption {
    const char *slot;
    const char *reason;
};
constexpr Exemption kExemptions[] = {
    {"&QObject::deleteLater", "only posts the deletion; the destructor runs later, outside the signal"},
    {"&QEventLoop::quit", "ends a local event loop, whose caller goes on outside Qt's dispatch"},
    {"&QCoreApplication::quit", "ends the program's event loop and runs nothing of ours"},
};

// Compares the whole argument text, so a slot is exempt only when the call spells it as the table
// does: the same slot named through a derived class is reported.
bool Exempt(const QString &handler)
{
    for (const Exemption &exemption : kExemptions)
        if (handler == QLatin1String(exemption.slot))
            return true;
    return false;
}

// The text with its comments and string and character literals blanked out, line breaks
// kept, so positions and line numbers stay those of the file.
QString CodeOnly(const QString &text)
{
    QString code = text;
    enum { Code, LineComment, BlockComment, String, Char, RawString } state = Code;
    QString rawEnd;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        const QChar next = i + 1 < code.size() ? code[i + 1] : QChar();
        const auto blank = [&](qsizetype at) {
            if (code[at] != u'\n')
                code[at] = u' ';
        };
        switch (state) {
        case Code:
            if (c == u'/' && next == u'/') {
                state = LineComment;
                blank(i);
            } else if (c == u'/' && next == u'*') {
                state = BlockComment;
                blank(i);
                blank(++i);
            } else if (c == u'R' && next == u'"' && (i == 0 || !(code[i - 1].isLetterOrNumber() || code[i - 1] == u'_'))) {
                const qsizetype open = code.indexOf(u'(', i + 2);
                if (open < 0)
                    return code;
                // A raw string ends at its own delimiter: for R"x(a)")x" the end is )x", and the
                // quote after a) does not close it.
                rawEnd = u')' + code.mid(i + 2, open - i - 2) + u'"';
                state = RawString;
                for (qsizetype at = i + 1; at <= open; ++at)
                    blank(at);
                i = open;
            } else if (c == u'"') {
                state = String;
            } else if (c == u'\'' && !(i > 0 && code[i - 1].isDigit())) {  // not a digit separator
                state = Char;
            }
            break;
        case LineComment:
            if (c == u'\n')
                state = Code;
            else
                blank(i);
            break;
        case BlockComment:
            if (c == u'*' && next == u'/') {
                blank(i);
                blank(++i);
                state = Code;
            } else {
                blank(i);
            }
            break;
        case String:
        case Char:
            if (c == u'\\') {
                blank(i);
                // Takes the escaped character too, so that an escaped quote does not end the
                // literal.
                if (i + 1 < code.size())
                    blank(++i);
            } else if (c == (state == String ? u'"' : u'\'')) {
                state = Code;
            } else {
                blank(i);
            }
            break;
        case RawString:
            if (code.mid(i, rawEnd.size()) == rawEnd) {
                for (qsizetype at = i; at < i + rawEnd.size() - 1; ++at)
                    blank(at);
                // Lands on the closing quote, which the loop's own increment passes; read in the
                // Code state it would open a new string.
                i += rawEnd.size() - 1;
                state = Code;
            } else {
                blank(i);
            }
            break;
        }
    }
    return code;
}

// The arguments of the call whose opening parenthesis is at `open`, split at its own
// commas; empty when the call does not end.
QStringList Arguments(const QString &code, qsizetype open)
{
    QStringList arguments;
    // Depth turns 1 at `open` itself, so commas inside nested brackets, at depth 2 or more, do not
    // split. Angle brackets are not counted: qOverload<int, bool>(&Tree::Open) becomes two pieces,
    // which leaves the last argument as it was.
    int depth = 0;
    qsizetype start = open + 1;
    for (qsizetype i = open; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'(' || c == u'[' || c == u'{') {
            ++depth;
        } else if (c == u')' || c == u']' || c == u'}') {
            if (--depth == 0) {
                arguments << code.mid(start, i - start).simplified();
                return arguments;
            }
        } else if (c == u',' && depth == 1) {
            arguments << code.mid(start, i - start).simplified();
            start = i + 1;
        }
    }
    return {};
}

bool IsConnectionType(const QString &argument)
{
    // Anchored at both ends and allowing |, so Qt::QueuedConnection | Qt::UniqueConnection counts
    // as a type, but a lambda that mentions one does not.
    static const QRegularExpression type(QStringLiteral(R"(^Qt::\w+Connection(\s*\|\s*Qt::\w+Connection)*$)"));
    return type.match(argument).hasMatch();
}

}  // namespace

QStringList UnguardedConnects(const QString &sourceRoot)
{
    // The lookbehind keeps out disconnect() and member calls such as a.connect() or a->connect().
    // The match ends with the parenthesis, which is why Arguments is given capturedEnd() - 1.
    static const QRegularExpression connectCall(QStringLiteral(R"((?<![\w.>])(?:QObject::)?connect\s*\()"));
    static const QRegularExpression guarded(QStringLiteral(R"(^Guarded\s*\()"));
    const QDir root(sourceRoot);
    QStringList unguarded;
    for (const QString &file : SourceFiles(sourceRoot)) {
        QFile source(root.filePath(file));
        if (!source.open(QIODevice::ReadOnly))
            continue;
        const QString code = CodeOnly(QString::fromUtf8(source.readAll()));
        for (auto it = connectCall.globalMatch(code); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            QStringList arguments = Arguments(code, match.capturedEnd() - 1);
            // With three arguments the last is the handler itself, so a type is looked for from
            // the fourth on.
            if (arguments.size() > 3 && IsConnectionType(arguments.last()))
                arguments.removeLast();
            // A declaration or a call of another kind: no signal and handler.
            if (arguments.size() < 3)
                continue;
            const QString handler = arguments.last();
            if (guarded.match(handler).hasMatch() || Exempt(handler))
                continue;
            const qsizetype line = code.left(match.capturedStart()).count(u'\n') + 1;
            unguarded << QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(handler.left(80));
        }
    }
    return unguarded;
}
