/*
 * Turns the bytes of a workbook into rows of text. The reader opens the bytes as a zip archive,
 * reads the shared strings part first, then parses the first sheet part, replacing each shared
 * string index by its text on the way. Both parts go through one token stream that pulls a chunk
 * from the archive, counts and checks it, and hands it to the XML parser when the parser runs out
 * of data. Walks over elements nest: a callback that reads an element must leave the stream at
 * that element's end. Failures are thrown as AppError.
 */
#include "platform/xlsx/xlsx_sheet_reader.h"

#include "platform/app_error.h"
#include "platform/background_task.h"

#include <QLocale>
#include <QStringView>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace larkmend::xlsx {

using platform::AppError;

// The binary search relies on the cells being sorted by column, which setText maintains. A column
// with no cell and a cell with empty text give the same answer.
QString SheetRow::text(int column) const
{
    const auto found = std::lower_bound(m_cells.cbegin(), m_cells.cend(), column,
                                        [](const Cell& cell, int wanted) { return cell.column < wanted; });
    return found != m_cells.cend() && found->column == column ? found->text : QString();
}

bool SheetRow::isBlank() const
{
    return std::all_of(m_cells.cbegin(), m_cells.cend(),
                       [](const Cell& cell) { return cell.text.trimmed().isEmpty(); });
}

void SheetRow::setText(int column, const QString& text)
{
    if (m_cells.isEmpty() || m_cells.last().column < column) { // cells come left to right
        m_cells.append({column, text});
        return;
    }
    // The last cell's column is at or past the wanted one here, so the search cannot return the
    // end. With cells in columns 0 and 2, column 1 is inserted between them, and a second text for
    // column 2 replaces the first.
    const auto found = std::lower_bound(m_cells.begin(), m_cells.end(), column,
                                        [](const Cell& cell, int wanted) { return cell.column < wanted; });
    if (found->column == column)
        found->text = text;
    else
        m_cells.insert(found, {column, text});
}

namespace {

const QString kSharedStringsPart = QStringLiteral("xl/sharedStrings.xml");
const QString kFirstSheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
constexpr int kChunkBytes = 64 * 1024;
// The widest sheet a spreadsheet program makes ends at column XFD.
constexpr int kColumnLimit = 16'384;

QString megabytes(qint64 bytes)
{
    return QString::number(bytes / (qint64{1024} * 1024));
}

// Checks bytes as strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF), a chunk at a time.
class Utf8Check {
public:
    // A character may be split between chunks, because the count of bytes still owed and the range
    // allowed for the next one are kept between calls. For E2 82 AC the lead sets two pending
    // bytes, 82 leaves one and AC leaves none.
    bool take(const QByteArray& chunk)
    {
        for (const char c : chunk) {
            const auto byte = static_cast<unsigned char>(c);
            if (m_pending == 0) {
                if (byte < 0x80)
                    continue;
                if (!lead(byte))
                    return false;
            } else {
                if (byte < m_low || byte > m_high)
                    return false;
                --m_pending;
                m_low = 0x80;
                m_high = 0xBF;
            }
        }
        return true;
    }
    // False at the end of the data means that it stops inside a character.
    bool complete() const { return m_pending == 0; }

private:
    // Sets how many continuation bytes must follow and the range of the first. The range shuts out
    // what the lead alone cannot: E0 80 would be overlong, ED A0 a surrogate and F4 90 above
    // U+10FFFF. ED has to be tested before the E1 to EF range that contains it. Bytes 80 to C1 and
    // F5 to FF cannot start a character.
    bool lead(unsigned char byte)
    {
        m_low = 0x80;
        m_high = 0xBF;
        if (byte >= 0xC2 && byte <= 0xDF)
            m_pending = 1;
        else if (byte == 0xE0)
            m_pending = 2, m_low = 0xA0;
        else if (byte == 0xED)
            m_pending = 2, m_high = 0x9F;
        else if (byte >= 0xE1 && byte <= 0xEF)
            m_pending = 2;
        else if (byte == 0xF0)
            m_pending = 3, m_low = 0x90;
        else if (byte == 0xF4)
            m_pending = 3, m_high = 0x8F;
        else if (byte >= 0xF1 && byte <= 0xF3)
            m_pending = 3;
        else
            return false;
        return true;
    }

    int m_pending = 0;
    unsigned char m_low = 0x80;
    unsigned char m_high = 0xBF;
};

// Discards rather than closes: the archive is only read, so there is nothing to write back.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

// The archive reads straight from the caller's bytes without copying them, so they must stay alive
// and unchanged while it is open.
Archive openArchive(const QByteArray& bytes)
{
    const QString notZip = QStringLiteral("The file is not an .xlsx workbook (it is not a zip archive).");
    if (bytes.isEmpty())
        throw AppError(notZip);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!archive) {
        // A successful open takes over the source; after a failed one it still belongs to this
        // function.
        if (source)
            zip_source_free(source);
        const int code = zip_error_code_zip(&error);
        const QString reason = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        if (code == ZIP_ER_NOZIP)
            throw AppError(notZip);
        throw AppError(QStringLiteral("The workbook cannot be opened: %1.").arg(reason));
    }
    zip_error_fini(&error);
    return Archive(archive);
}

// The index of the last entry of the archive with exactly this name.
std::optional<zip_uint64_t> findEntry(zip_t* archive, const QString& name)
{
    const QByteArray wanted = name.toUtf8();
    std::optional<zip_uint64_t> found;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        const char* entryName = zip_get_name(archive, zip_uint64_t(index), 0);
        if (entryName && wanted == entryName)
            found = zip_uint64_t(index);
    }
    return found;
}

// The XML of one archive part as a stream of tokens: the part is inflated, checked as UTF-8 and parsed a chunk
// at a time, so that neither the inflated part nor its text is ever held whole.
class PartTokens {
public:
    PartTokens(zip_t* archive, zip_uint64_t index, QString name, qint64 maxBytes)
        : m_name(std::move(name))
        , m_maxBytes(maxBytes)
    {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // A size stated by the archive lets an oversized part be refused before anything is
        // inflated; feed still counts the real bytes, since the stated size may be absent or
        // untrue.
        if (zip_stat_index(archive, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) &&
            stat.size > zip_uint64_t(maxBytes))
            throw tooLarge();
        m_entry.reset(zip_fopen_index(archive, index, 0));
        if (!m_entry)
            throw AppError(QStringLiteral("The part %1 of the workbook cannot be read: %2.")
                               .arg(m_name, QString::fromUtf8(zip_strerror(archive))));
        m_chunk.resize(kChunkBytes);
    }

    const QString& name() const { return m_name; }
    QXmlStreamReader& xml() { return m_xml; }

    // The next token; EndDocument once the part is read.
    QXmlStreamReader::TokenType next()
    {
        for (;;) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::EndDocument) {
                while (!m_drained) // what follows the document is checked as UTF-8 and counted too
                    feed();
            }
            if (token != QXmlStreamReader::Invalid)
                return token;
            // The parser reports a premature end when its data runs out, and resumes after more is
            // added. The same error once the part is drained means that the XML is truncated.
            if (m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError || m_drained)
                throw malformed();
            feed();
        }
    }

    // Walks the content of the element just started, up to its end. `onElement(depth)` sees every element that
    // starts inside it (depth 1 for a child) and answers true when it has read that element to its end itself;
    // `onText` sees every piece of text.
    template<typename OnElement, typename OnText>
    void walkInside(OnElement onElement, OnText onText)
    {
        for (int depth = 1; depth > 0;) {
            switch (next()) {
            case QXmlStreamReader::StartElement:
                // An element read by the callback has had its end consumed, so it must not add a
                // level: counting it would make the walk run past the end of the outer element.
                if (!onElement(depth))
                    ++depth;
                break;
            case QXmlStreamReader::EndElement:
                --depth;
                break;
            case QXmlStreamReader::Characters:
                onText(m_xml.text());
                break;
            case QXmlStreamReader::EndDocument:
                throw malformed();
            default:
                break;
            }
        }
    }
    template<typename OnElement>
    void walkInside(OnElement onElement)
    {
        walkInside(onElement, [](QStringView) {});
    }

    // The text content of the element just started: all its text, its descendants' included.
    QString elementText()
    {
        QString text;
        walkInside([](int) { return false; }, [&text](QStringView piece) { text += piece; });
        return text;
    }

private:
    void feed()
    {
        const zip_int64_t read = zip_fread(m_entry.get(), m_chunk.data(), zip_uint64_t(m_chunk.size()));
        if (read < 0)
            throw AppError(QStringLiteral("The part %1 of the workbook cannot be inflated: %2.")
                               .arg(m_name, QString::fromUtf8(zip_file_strerror(m_entry.get()))));
        if (read == 0) {
            m_drained = true;
            if (!m_utf8.complete())
                throw notUtf8();
            return;
        }
        m_inflated += read;
        if (m_inflated > m_maxBytes)
            throw tooLarge();
        const QByteArray piece = m_chunk.first(qsizetype(read));
        if (!m_utf8.take(piece))
            throw notUtf8();
        m_xml.addData(piece);
    }

    AppError tooLarge() const
    {
        return AppError(QStringLiteral("The part %1 of the workbook is larger than %2 MB when unpacked.")
                            .arg(m_name, megabytes(m_maxBytes)));
    }
    AppError notUtf8() const { return AppError(QStringLiteral("The part %1 is not valid UTF-8.").arg(m_name)); }
    AppError malformed() const
    {
        const QString reason = m_xml.hasError() ? m_xml.errorString() : QStringLiteral("unexpected end of part");
        return AppError(QStringLiteral("The part %1 is not well-formed XML: %2 (line %3).")
                            .arg(m_name, reason, QString::number(m_xml.lineNumber())));
    }

    QString m_name;
    qint64 m_maxBytes;
    Entry m_entry;
    QByteArray m_chunk;
    QXmlStreamReader m_xml;
    Utf8Check m_utf8;
    qint64 m_inflated = 0;
    bool m_drained = false;
};

bool isElement(const QXmlStreamReader& xml, QLatin1StringView name)
{
    return xml.qualifiedName() == name;
}

// Every "si" item of the table in order: the texts of the "t" elements inside it joined, or the empty text.
QStringList readSharedStrings(PartTokens& part)
{
    QStringList strings;
    for (;;) {
        const QXmlStreamReader::TokenType token = part.next();
        if (token == QXmlStreamReader::EndDocument)
            return strings;
        if (token != QXmlStreamReader::StartElement || !isElement(part.xml(), QLatin1StringView("si")))
            continue;
        QString item;
        // The walk descends into elements other than "t" and joins each "t" whole: an item with
        // the text ab in a "t" inside an "r", followed by a direct "t" with c, gives abc.
        part.walkInside([&part, &item](int) {
            if (!isElement(part.xml(), QLatin1StringView("t")))
                return false;
            item += part.elementText();
            return true;
        });
        // Empty items are kept as well, since cells refer to items by position.
        strings.append(item);
    }
}

// The column index of a reference such as "B7" or "b7" (A is 0); none without leading letters or past the
// widest sheet.
std::optional<int> columnOfReference(QStringView reference)
{
    int number = 0;
    qsizetype letters = 0;
    for (const QChar c : reference) {
        const char16_t upper = c.toUpper().unicode();
        if (upper < u'A' || upper > u'Z')
            break;
        // Letters count as digits from 1 to 26 in base 26: AB gives 1, then 1 * 26 + 2 = 28, hence
        // index 27. XFD reaches 16,384, the last number allowed.
        number = number * 26 + (upper - u'A' + 1);
        // Tested at each letter, which also keeps a long run of letters from overflowing the
        // number.
        if (number > kColumnLimit)
            return std::nullopt;
        ++letters;
    }
    if (letters == 0)
        return std::nullopt;
    return number - 1;
}

// Builds the rows from the tokens of a sheet part. It keeps references to the part and the shared
// strings, so both must outlive it, and it consumes the part, so one parser reads one sheet once.
class SheetParser {
public:
    SheetParser(PartTokens& part, const QStringList& sharedStrings, int maxRows)
        : m_part(part)
        , m_sharedStrings(sharedStrings)
        , m_maxRows(maxRows)
    {
    }

    QList<SheetRow> rows()
    {
        QList<SheetRow> rows;
        int rowElements = 0;
        int lastNumber = 0;
        for (;;) {
            const QXmlStreamReader::TokenType token = m_part.next();
            if (token == QXmlStreamReader::EndDocument)
                return rows;
            if (token != QXmlStreamReader::StartElement || !isElement(m_part.xml(), QLatin1StringView("row")))
                continue;
            // Counts row elements, including those left out of the result, so empty rows use up
            // the limit too.
            if (++rowElements > m_maxRows)
                throw AppError(QStringLiteral("The worksheet has more than %1 rows.")
                                   .arg(QLocale(QLocale::English).toString(m_maxRows)));
            // Without a number of its own a row follows the one before it, as spreadsheet programs read it.
            bool numbered = false;
            const int own = m_part.xml().attributes().value(QLatin1StringView("r")).toInt(&numbered);
            // A row marked 5 followed by one without a usable number gives 5 and 6; zero and
            // negative numbers count as unusable.
            lastNumber = numbered && own > 0 ? own : lastNumber + 1;
            SheetRow row = readRow(lastNumber);
            if (row.columnCount() > 0)
                rows.append(std::move(row));
        }
    }

private:
    SheetRow readRow(int number)
    {
        SheetRow row(number);
        m_part.walkInside([this, &row](int) {
            if (!isElement(m_part.xml(), QLatin1StringView("c")))
                return false;
            readCell(row);
            return true;
        });
        return row;
    }

    // Reads the cell the stream stands on, up to its end, into the row.
    void readCell(SheetRow& row)
    {
        const QXmlStreamAttributes attributes = m_part.xml().attributes();
        const std::optional<int> column = columnOfReference(attributes.value(QLatin1StringView("r")));
        const QString type = attributes.value(QLatin1StringView("t")).toString();
        // An inline string's text is its first "t" at any depth; any other cell's is its "v" child.
        const bool inlineString = type == QLatin1StringView("inlineStr");
        std::optional<QString> value;
        m_part.walkInside([&](int depth) {
            const bool holdsValue = inlineString ? isElement(m_part.xml(), QLatin1StringView("t"))
                                                 : depth == 1 && isElement(m_part.xml(), QLatin1StringView("v"));
            // After the first value, later matches are walked over and ignored.
            if (value || !holdsValue)
                return false;
            value = m_part.elementText();
            return true;
        });
        // A cell with no usable column is dropped only after the walk, so the stream stands at its
        // end and the next cell reads correctly.
        if (!column)
            return;
        row.setText(*column, type == QLatin1StringView("s") ? sharedString(value) : value.value_or(QString()));
    }

    // The value is a position in the table, where 0 is the first item. A value that is missing,
    // not a whole number or out of range gives empty text instead of an error.
    QString sharedString(const std::optional<QString>& value) const
    {
        if (!value)
            return {};
        bool ok = false;
        const qlonglong index = value->toLongLong(&ok);
        return ok && index >= 0 && index < m_sharedStrings.size() ? m_sharedStrings.at(qsizetype(index)) : QString();
    }

    PartTokens& m_part;
    const QStringList& m_sharedStrings;
    int m_maxRows;
};

} // namespace

// The old results are cleared first, so a read that throws leaves no rows from an earlier
// workbook.
void XlsxSheetReader::read(const QByteArray& workbook)
{
    m_sharedStrings.clear();
    m_rows.clear();
    const Archive archive = openArchive(workbook);
    // The table must be complete before the sheet is parsed, since the parser resolves indexes as
    // it meets them. A workbook without this part is accepted, and its shared string cells read as
    // empty.
    if (const auto index = findEntry(archive.get(), kSharedStringsPart)) {
        PartTokens part(archive.get(), *index, kSharedStringsPart, m_limits.maxPartBytes);
        m_sharedStrings = readSharedStrings(part);
    }
    // Without this part the result has no rows, and no error is raised.
    if (const auto index = findEntry(archive.get(), kFirstSheetPart)) {
        PartTokens part(archive.get(), *index, kFirstSheetPart, m_limits.maxPartBytes);
        m_rows = SheetParser(part, m_sharedStrings, m_limits.maxRows).rows();
    }
}

QCoro::Task<QList<SheetRow>> readSheetRows(QByteArray workbook, SheetReadLimits limits)
{
    // The job captures its own copies, so it does not depend on this function's parameters, which
    // are gone once it returns.
    return platform::runInBackground<QList<SheetRow>>([workbook, limits] {
        XlsxSheetReader reader(limits);
        reader.read(workbook);
        return reader.rows();
    });
}

} // namespace larkmend::xlsx
