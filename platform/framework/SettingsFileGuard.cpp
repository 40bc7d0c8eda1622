/*
 * Copies settings text while leaving out the lines whose serialised values fail a trial walk.
 * SettingsFileGuard::vet cuts the text into lines with nextLine, turns what follows the first '='
 * into elements with unescapedElements, and tests them with isReadableElement, which hands binary
 * ones to isReadableBlob and its recursive BlobWalker. Splitting and unescaping have to agree with
 * QSettings, or the bytes checked here would differ from those it later decodes. The walk advances
 * by the position of one stream, so a step relies on the one before having consumed exactly its
 * own bytes.
 */
#include "SettingsFileGuard.h"

#include <QBuffer>
#include <QDataStream>
#include <QVariant>

namespace {
// No value the program stores nests deeper; deeper blobs only serve to exhaust the stack.
const int kMaxNesting = 16;
// A serialised string is at least its 4-byte length, a variant at least its 4-byte type.
const qint64 kMinItemBytes = 4;

// Walks one serialised QVariant the way QDataStream reads it, refusing what it cannot vouch for.
class BlobWalker {
public:
    explicit BlobWalker(QDataStream& in)
        : m_in(in)
    {
    }

    // Consumes one variant, header included, recursing through list() and map() for containers.
    // The outermost has depth 0, so depth 16 still passes and 17 is refused before its header is
    // read.
    bool variant(int depth)
    {
        if (depth > kMaxNesting)
            return false;
        // Plain values are read again from here, because QVariant's stream operator expects the
        // header too.
        const qint64 start = m_in.device()->pos();
        quint32 type = 0;
        m_in >> type;
        // Blobs of "@Variant(" are read as Qt 4.0 and have no null flag after the type; those of
        // "@DateTime(" are read as Qt 5.6 and have one.
        if (m_in.version() >= QDataStream::Qt_4_2) {
            qint8 isNull = 0;
            m_in >> isNull;
        }
        if (m_in.status() != QDataStream::Ok)
            return false;
        switch (type) {
        case QMetaType::QVariantList:
            return list(depth);
        case QMetaType::QStringList:
            return stringList();
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash:
            return map(depth);
        default:
            if (!isPlainType(type))
                return false;
            // Plain values have a fixed size or read their bytes in bounded steps: Qt may read them.
            m_in.device()->seek(start);
            QVariant value;
            m_in >> value;
            return m_in.status() == QDataStream::Ok;
        }
    }

private:
    // An allow-list: a value of a type missing here and not handled as a container in variant() is
    // refused, and vet() drops its line. Add a type only if its stream operator reserves no memory
    // on the strength of a count.
    static bool isPlainType(quint32 type)
    {
        switch (type) {
        case QMetaType::UnknownType: // an invalid variant, stored with an empty string
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::QChar:
        case QMetaType::QString:
        case QMetaType::QByteArray:
        case QMetaType::QBitArray:
        case QMetaType::QDate:
        case QMetaType::QTime:
        case QMetaType::QDateTime:
        case QMetaType::QUrl:
        case QMetaType::QLocale:
        case QMetaType::QRect:
        case QMetaType::QRectF:
        case QMetaType::QSize:
        case QMetaType::QSizeF:
        case QMetaType::QLine:
        case QMetaType::QLineF:
        case QMetaType::QPoint:
        case QMetaType::QPointF:
        case QMetaType::QUuid:
        case QMetaType::QColor:
            return true;
        default:
            return false;
        }
    }

    // Dividing the bytes left, rather than multiplying the count, cannot overflow. With 12 bytes
    // left, a list may announce 3 items of 4 bytes and a map 1 entry of 8. This is only an upper
    // bound, so the callers still check the items one by one.
    bool countFits(qint64 itemBytes, quint32& count)
    {
        m_in >> count;
        return m_in.status() == QDataStream::Ok && qint64(count) <= m_in.device()->bytesAvailable() / itemBytes;
    }

    bool list(int depth)
    {
        quint32 count = 0;
        if (!countFits(kMinItemBytes, count))
            return false;
        for (quint32 i = 0; i < count; ++i) {
            if (!variant(depth + 1))
                return false;
        }
        return true;
    }

    bool stringList()
    {
        quint32 count = 0;
        if (!countFits(kMinItemBytes, count))
            return false;
        for (quint32 i = 0; i < count; ++i) {
            QString text;
            m_in >> text;
            if (m_in.status() != QDataStream::Ok)
                return false;
        }
        return true;
    }

    // QVariantMap and QVariantHash share this layout: a count, then key and value in turn. Only
    // the value can nest, so only it goes back through variant().
    bool map(int depth)
    {
        quint32 count = 0;
        if (!countFits(2 * kMinItemBytes, count))
            return false;
        for (quint32 i = 0; i < count; ++i) {
            QString key;
            m_in >> key;
            if (m_in.status() != QDataStream::Ok || !variant(depth + 1))
                return false;
        }
        return true;
    }

    QDataStream& m_in;
};

// One "key=value" line of the file: where it lies and where its value starts.
struct IniLine {
    int start = 0;
    // One past the last character; the line break or ';' that ended the line is not included.
    int end = 0;
    int equals = -1;
};

bool isLineBreak(char ch)
{
    return ch == '\n' || ch == '\r';
}

// Finds the next line as QSettings does: quotes hold line breaks, a backslash escapes the next
// character, and a ';' outside quotes ends the line.
bool nextLine(const QByteArray& text, int& pos, IniLine& line)
{
    const int size = text.size();
    while (pos < size && (text.at(pos) == ' ' || text.at(pos) == '\t' || isLineBreak(text.at(pos))))
        ++pos;
    if (pos >= size)
        return false;
    line = IniLine();
    line.start = pos;
    if (text.at(pos) == ';') { // a comment runs to the end of its line
        while (pos < size && !isLineBreak(text.at(pos)))
            ++pos;
        line.end = pos;
        return true;
    }
    bool inQuotes = false;
    while (pos < size) {
        const char ch = text.at(pos);
        // A ';' is left unread, so the next call starts on it and takes the rest as a comment:
        // "a=1;b=2" gives "a=1", then ";b=2" with no key.
        if (!inQuotes && (isLineBreak(ch) || (ch == ';' && pos > line.start)))
            break;
        ++pos;
        if (ch == '=' && !inQuotes && line.equals < 0)
            line.equals = pos - 1;
        else if (ch == '"')
            inQuotes = !inQuotes;
        else if (ch == '\\' && pos < size)
            ++pos;
    }
    line.end = pos;
    return true;
}

int escapedDigitValue(char ch, int base)
{
    // Characters that are no digit take the value of the base itself, so the one comparison below
    // rejects them along with digits too large for it, such as '9' in octal.
    const int digit = ch >= '0' && ch <= '9' ? ch - '0'
        : ch >= 'a' && ch <= 'f'             ? ch - 'a' + 10
        : ch >= 'A' && ch <= 'F'             ? ch - 'A' + 10
                                             : base;
    return digit < base ? digit : -1;
}

char simpleEscape(char ch)
{
    switch (ch) {
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    case '"':
    case '?':
    case '\'':
    case '\\':
        return ch;
    default:
        // Tells the caller to try a numeric escape; '0' ends up here as well and is read as octal.
        return 0;
    }
}

// The elements of a value as QSettings unescapes them: comma-separated outside quotes, with C
// escapes, the unquoted ends of each element trimmed.
QStringList unescapedElements(const QByteArray& text, int from, int to)
{
    QStringList elements;
    QString current;
    bool inQuotes = false;
    bool quoted = false;
    auto skipSpaces = [&](int& i) {
        while (i < to && (text.at(i) == ' ' || text.at(i) == '\t'))
            ++i;
    };
    auto finish = [&]() {
        // One quoted part protects the whole element from trimming: x , "y " gives "x" and "y "
        // with its space.
        if (!quoted) {
            while (current.endsWith(QLatin1Char(' ')) || current.endsWith(QLatin1Char('\t')))
                current.chop(1);
        }
        elements.append(current);
        current.clear();
        quoted = false;
    };
    int i = from;
    skipSpaces(i);
    while (i < to) {
        const char ch = text.at(i);
        if (ch == '\\') {
            if (++i >= to)
                break;
            const char escaped = text.at(i++);
            if (const char plain = simpleEscape(escaped)) {
                current += QLatin1Char(plain);
            } else if (escaped == 'x' || (escaped >= '0' && escaped <= '7')) {
                const int base = escaped == 'x' ? 16 : 8;
                int value = escaped == 'x' ? 0 : escaped - '0';
                bool any = escaped != 'x';
                for (int digit = 0; i < to && (digit = escapedDigitValue(text.at(i), base)) >= 0; ++i) {
                    // The mask keeps the last 16 bits and stops long digit runs from overflowing:
                    // \x12345 becomes 0x2345. In octal, \101 goes 1, 8, 65, which is 'A'.
                    value = (value * base + digit) & 0xffff;
                    any = true;
                }
                if (any)
                    current += QChar(ushort(value));
            }
        } else if (ch == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipSpaces(i);
        } else if (ch == ',' && !inQuotes) {
            ++i;
            finish();
            skipSpaces(i);
        } else {
            // Starting one past i guarantees progress and takes in a comma inside quotes as text.
            // Runs break only at ASCII characters, so no UTF-8 sequence is split.
            int runEnd = i + 1;
            while (runEnd < to && text.at(runEnd) != '\\' && text.at(runEnd) != '"' && text.at(runEnd) != ',')
                ++runEnd;
            current += QString::fromUtf8(text.constData() + i, runEnd - i);
            i = runEnd;
        }
    }
    finish();
    return elements;
}

bool isReadableElement(const QString& element)
{
    // Without the closing bracket the element is ordinary text to QSettings and is not decoded.
    // Below, toLatin1() turns the unescaped characters back into blob bytes; the bracket stays as
    // a spare byte at the end, which the walk does not mind.
    if (!element.endsWith(QLatin1Char(')')))
        return true;
    if (element.startsWith(QLatin1String("@Variant(")))
        return SettingsFileGuard::isReadableBlob(element.mid(9).toLatin1(), QDataStream::Qt_4_0);
    if (element.startsWith(QLatin1String("@DateTime(")))
        return SettingsFileGuard::isReadableBlob(element.mid(10).toLatin1(), QDataStream::Qt_5_6);
    return true;
}
} // namespace

bool SettingsFileGuard::isReadableBlob(const QByteArray& blob, int streamVersion)
{
    QByteArray bytes = blob;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    in.setVersion(streamVersion);
    return BlobWalker(in).variant(0);
}

SettingsFileGuard::Result SettingsFileGuard::vet(const QByteArray& fileText)
{
    Result result;
    int pos = 0;
    int keptUpTo = 0;
    IniLine line;
    while (nextLine(fileText, pos, line)) {
        if (line.equals < 0 || fileText.at(line.start) == '[')
            continue;
        const QStringList elements = unescapedElements(fileText, line.equals + 1, line.end);
        if (std::all_of(elements.cbegin(), elements.cend(), isReadableElement))
            continue;
        // Copies what lies between the last dropped line and this one. The dropped line's own
        // break stays, so its neighbours do not merge: dropping b from "a=1\nb=?\nc=3" leaves
        // "a=1\n\nc=3".
        result.readableText += fileText.mid(keptUpTo, line.start - keptUpTo);
        keptUpTo = line.end;
        result.droppedKeys.append(QString::fromUtf8(fileText.mid(line.start, line.equals - line.start)).trimmed());
    }
    result.readableText += fileText.mid(keptUpTo);
    return result;
}
