#pragma once
// The standard CRC-32 of one file, as a number or as eight upper-case
// hexadecimal digits.
#include <QObject>
#include <QString>

#include <functional>

class TCrc32 : public QObject {
    Q_OBJECT
public:
    explicit TCrc32(QObject* parent = nullptr);

    QString Crc32FileName() const { return fileName_; }
    void SetCrc32FileName(const QString& v) { fileName_ = v; }
    bool WindowOnError() const { return windowOnError_; }
    void SetWindowOnError(bool v) { windowOnError_ = v; }
    int ProgressStep() const { return progressStep_; }
    void SetProgressStep(int v);
    int Progress() const { return progress_; }

    std::function<void(QObject* Sender)> OnProgress;

    // 0 (and, with WindowOnError, an error box) when the file does not exist.
    // A file that exists but cannot be read raises EInOutError: a CRC of part
    // of a file must never pass for the CRC of the file.
    quint32 CalculaCrc();
    // "00000000" when the file does not exist.
    QString Crc();

    // Eight digits, most significant first, leading zeros kept.
    static QString HexCrc(quint32 valor);

protected:
    virtual void DoProgress();

private:
    QString fileName_;
    bool windowOnError_ = true;
    int progressStep_ = 0;
    int progress_ = 0;
};
