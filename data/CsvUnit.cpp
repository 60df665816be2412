/*
 * Builds one CSV record from text fields and splits one line back into its fields. A line with no
 * quotation mark takes a short path whose views point straight into it; otherwise quoted fields
 * are unquoted into the caller's scratch and unquoted ones still point into the line. Vector and
 * scratch can be reused line after line, but each call ends the use of the views from the one
 * before.
 */
#include "data/CsvUnit.h"

#include <cstring>

namespace {

bool NeedsQuotes(const QString& AField) {
    for (QChar c : AField) {
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n') {
            return true;
        }
    }
    return false;
}

} // namespace

QByteArray CsvLine(const QStringList& AFields) {
    QByteArray line;
    for (qsizetype i = 0; i < AFields.size(); ++i) {
        if (i > 0) {
            line += ',';
        }
        const QByteArray field = AFields[i].toUtf8();
        if (!NeedsQuotes(AFields[i])) {
            line += field;
            continue;
        }
        line += '"';
        // Bytes are enough here: in UTF-8 no byte of a multi-byte character equals a quotation
        // mark.
        for (char c : field) {
            if (c == '"') {
                line += '"';
            }
            line += c;
        }
        line += '"';
    }
    line += "\r\n";
    return line;
}

bool SplitCsvLine(QByteArrayView ALine, std::vector<QByteArrayView>& AFields,
                  QByteArray& AScratch) {
    AFields.clear();
    const char* p = ALine.data();
    const char* const end = p + ALine.size();
    if (!std::memchr(p, '"', size_t(ALine.size()))) {
        // No quoting anywhere: the fields are what lies between the commas.
        while (true) {
            const void* const comma = std::memchr(p, ',', size_t(end - p));
            const char* const stop = comma ? static_cast<const char*>(comma) : end;
            AFields.emplace_back(p, stop - p);
            // After a comma at the very end one more round adds an empty field: "a," gives "a" and
            // an empty one.
            if (stop == end) {
                return true;
            }
            p = stop + 1;
        }
    }
    // Unquoting never makes a field longer, so the scratch never grows past this.
    if (AScratch.size() < ALine.size()) {
        AScratch.resize(ALine.size());
    }
    // Runs on from field to field, so each quoted field keeps its own stretch of the scratch.
    char* out = AScratch.data();
    while (true) {
        if (p < end && *p == '"') {
            const char* const start = out;
            ++p;
            while (true) {
                if (p == end) {
                    return false;
                }
                if (*p == '"') {
                    if (p + 1 < end && p[1] == '"') {
                        *out++ = '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                *out++ = *p++;
            }
            AFields.emplace_back(start, out - start);
        } else {
            const char* const start = p;
            while (p < end && *p != ',') {
                if (*p == '"') {
                    return false;
                }
                ++p;
            }
            AFields.emplace_back(start, p - start);
        }
        if (p == end) {
            return true;
        }
        // Only a quoted field can stop at another character, as in "a"b.
        if (*p != ',') {
            return false;
        }
        ++p;
    }
}
