/*
 * Builds and reads zip archives with libzip, handing them over as bytes. Writing goes through a
 * file in a temporary folder, reading works straight from the caller's bytes, and a failure to
 * build or open an archive gives an empty result.
 */
#include "zip_archive.h"

#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

namespace larkmend::test {

QByteArray zipArchive(const QList<std::pair<QString, QByteArray>>& entries)
{
    QTemporaryDir folder;
    const QByteArray path = folder.filePath(QStringLiteral("archive.zip")).toLocal8Bit();
    int error = 0;
    zip_t* archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return {};
    for (const auto& [name, content] : entries) {
        // The last argument 0 leaves the bytes with the caller: libzip neither copies nor frees
        // them.
        zip_source_t* source = zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
        if (!source || zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            // The archive takes over a source only when adding it succeeds, so a refused one is
            // still freed here.
            zip_source_free(source);
            zip_discard(archive);
            return {};
        }
    }
    if (zip_close(archive) < 0) { // the contents are read here: they outlive the archive until now
        zip_discard(archive);
        return {};
    }
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray zipEntry(const QByteArray& archive, const QString& name)
{
    zip_source_t* source = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, nullptr);
    if (!source)
        return {};
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, nullptr);
    if (!zip) {
        // A failed open leaves the source with the caller; after a successful one the archive owns
        // it.
        zip_source_free(source);
        return {};
    }
    QByteArray content;
    if (zip_file_t* entry = zip_fopen(zip, name.toUtf8().constData(), 0)) {
        char chunk[65536];
        // The loop ends at 0 (end of entry) and at -1 (read error), so an error midway returns the
        // part read so far.
        for (zip_int64_t read; (read = zip_fread(entry, chunk, sizeof chunk)) > 0;)
            content.append(chunk, qsizetype(read));
        zip_fclose(entry);
    }
    zip_discard(zip);
    return content;
}

} // namespace larkmend::test
