// Between the conversions' byte texts and the texts the dialog shows.
#include "qt/shell_text.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QStringDecoder>

// Turns byte strings into Qt strings and back, judging the encoding of shown text from its bytes
// but leaving file names to QFile's conversion.
QString display_text(std::string_view bytes) {
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // Stateless makes a sequence cut off at the end an error, so a lone byte E9 falls through to
    // Latin-1 as é.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(view);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(view);
}

QString report_display_text(std::string_view report) {
    QString text = display_text(report);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QString decode_file_name(std::string_view bytes) {
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string encode_file_name(const QString& name) {
    const QByteArray bytes = QFile::encodeName(name);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
