/*
 * Reads DOCX output back for tests: unzipAll loads every package entry into memory, xmlError
 * checks that a part parses, and docxStructure turns word/document.xml into the same "P:"/"T:"
 * lines that structure in DocDump produces.
 */
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <zip.h>

namespace tvtest {

// Every entry of a ZIP file; empty when it cannot be opened.
inline QMap<QString, QByteArray> unzipAll(const QString &path)
{
    QMap<QString, QByteArray> out;
    int err = 0;
    zip_t *z = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &err);
    // When the archive cannot be opened the map is empty, so value() later yields an empty
    // QByteArray and the comparison fails instead of crashing.
    if (!z)
        return out;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0)
            continue;
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (!f)
            continue;
        QByteArray data(qsizetype(st.size), '\0');
        const zip_int64_t got = zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        // An entry is kept only when the read returns exactly its stat size, so a short read drops
        // it rather than storing zero padding.
        if (got == zip_int64_t(st.size))
            out.insert(QString::fromUtf8(st.name), data);
    }
    zip_close(z);
    return out;
}

// Empty when the XML is well-formed, else the parser's message.
inline QString xmlError(const QByteArray &xml)
{
    QXmlStreamReader r(xml);
    // Reads to the end because the reader reports errors only when it reaches them.
    while (!r.atEnd())
        r.readNext();
    return r.hasError() ? r.errorString() : QString();
}

// Body of word/document.xml as lines: "P:text" for paragraphs outside tables,
// "T:a|b" per table row (cell paragraphs joined with "/").
inline QStringList docxStructure(const QByteArray &xml)
{
    QStringList out;
    QXmlStreamReader r(xml);
    int tableDepth = 0;
    QString para;
    QStringList cellParas, rowCells;
    while (!r.atEnd()) {
        r.readNext();
        // name() is the local name, so w:p, w:tc and the rest match without their prefix.
        const QStringView name = r.name();
        if (r.isStartElement()) {
            if (name == u"tbl")
                ++tableDepth;
            else if (name == u"p")
                para.clear();
            else if (name == u"tc")
                cellParas.clear();
            else if (name == u"tr")
                rowCells.clear();
            else if (name == u"t")
                para += r.readElementText();
            else if (name == u"tab")
                para += u'\t';
            else if (name == u"br")
                para += u'\n';
        } else if (r.isEndElement()) {
            if (name == u"tbl")
                --tableDepth;
            else if (name == u"p") {
                // Paragraphs inside any table go to the current cell; an empty cell joins as an
                // empty string, so its row line starts with "|".
                if (tableDepth == 0)
                    out << QStringLiteral("P:") + para;
                else
                    cellParas << para;
            } else if (name == u"tc")
                rowCells << cellParas.join(u'/');
            else if (name == u"tr")
                out << QStringLiteral("T:") + rowCells.join(u'|');
        }
    }
    return out;
}

} // namespace tvtest
