#pragma once
// Compresses one file into a gzip file: our header (optionally the source's
// bare name and a comment), a raw deflate stream and the CRC-32/length trailer.
// The destination appears only when the whole file has been written.
#include <QFlags>
#include <QObject>
#include <QString>

#include <functional>

class TGzip : public QObject {
    Q_OBJECT
public:
    enum THeaderItem { filename = 0x1, comment = 0x2 };
    Q_DECLARE_FLAGS(THeader, THeaderItem)
    enum class TCompressionType { Standard, Filtered, HuffmanOnly };

    explicit TGzip(QObject* parent = nullptr);

    THeader GzipHeader() const { return header_; }
    void SetGzipHeader(THeader v) { header_ = v; }
    bool DeleteSource() const { return deleteSource_; }
    void SetDeleteSource(bool v) { deleteSource_ = v; }
    QString FileSource() const { return source_; }
    void SetFileSource(const QString& v) { source_ = v; }
    QString FileDestination() const { return destination_; }
    void SetFileDestination(const QString& v) { destination_ = v; }
    QString Comments() const { return comments_; }
    void SetComments(const QString& v) { comments_ = v; }
    // 1..9; values outside are clamped.
    int CompressionLevel() const { return level_; }
    void SetCompressionLevel(int v);
    TCompressionType CompressionType() const { return type_; }
    void SetCompressionType(TCompressionType v) { type_ = v; }
    bool WindowOnError() const { return windowOnError_; }
    void SetWindowOnError(bool v) { windowOnError_ = v; }
    // 0..100; 0 = no progress events.
    int ProgressStep() const { return progressStep_; }
    void SetProgressStep(int v);
    // The last percentage reported.
    int Progress() const { return progress_; }

    std::function<void(QObject* Sender)> OnProgress;

    // 0 success; 1 source cannot be opened; 2 destination cannot be created;
    // 101 a read failed; 102 the compressor or the write failed; 103 finishing
    // the gzip file failed. On any failure no destination file is left behind
    // (an existing one is kept as it was); a destination that is a device or a
    // pipe is written in place, never replaced.
    int Gzip();

protected:
    virtual void DoProgress();

private:
    int CopiaBlocos(class QFile& origem, class QFileDevice& destino);

    THeader header_ = filename;
    bool deleteSource_ = false;
    QString source_ = QStringLiteral("data.dat");
    QString destination_ = QStringLiteral("data.dat.gz");
    QString comments_ = QStringLiteral("KVD");
    int level_ = 6;
    TCompressionType type_ = TCompressionType::Standard;
    bool windowOnError_ = true;
    int progressStep_ = 0;
    int progress_ = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TGzip::THeader)
