#pragma once
// A component that remembers where its form was: it restores the form's
// placement when the form is first shown and stores it when the form closes,
// in an INI file (or the user's settings). It can also bound the form's size
// and keep the user from resizing it.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class TCtlWindowHook;
struct TPlacementStore;

// Limits of the form's size while the user drags its border (0: no limit).
// The maximised position and size have no counterpart on this platform and
// are kept only for the form's own use.
struct TWinMinMaxInfo {
    int MaxPosLeft = 0;
    int MaxPosTop = 0;
    int MaxSizeWidth = 0;
    int MaxSizeHeight = 0;
    int MinTrackWidth = 0;
    int MinTrackHeight = 0;
    int MaxTrackWidth = 0;
    int MaxTrackHeight = 0;
    bool operator==(const TWinMinMaxInfo&) const = default;
};

class TFormPlacement : public QObject {
    Q_OBJECT
public:
    explicit TFormPlacement(QWidget* form);
    ~TFormPlacement() override;

    QWidget* Form() const { return form_; }
    bool Active() const { return active_; }
    void SetActive(bool value) { active_ = value; }
    // The executable's name with ".INI" unless set.
    QString IniFileName() const;
    void SetIniFileName(const QString& value) { ini_file_name_ = value; }
    // The form's name (or "<owner>.<form>") unless set.
    QString IniSection() const;
    void SetIniSection(const QString& value) { ini_section_ = value; }
    // Store under the user's settings ("Software" / IniFileName) instead of a file.
    bool UseRegistry() const { return use_registry_; }
    void SetUseRegistry(bool value) { use_registry_ = value; }
    const TWinMinMaxInfo& MinMaxInfo() const { return min_max_; }
    void SetMinMaxInfo(const TWinMinMaxInfo& value);
    bool PreventResize() const { return prevent_resize_; }
    void SetPreventResize(bool value);
    // A placement stored by another version of the form is not restored.
    int Version() const { return version_; }
    void SetVersion(int value) { version_ = value; }
    bool Restored() const { return restored_; }

    // Failures to write raise EInOutError.
    void SaveFormPlacement();
    void RestoreFormPlacement();

    std::function<void(QObject* Sender)> OnSavePlacement;
    std::function<void(QObject* Sender)> OnRestorePlacement;

private:
    void FormEvent(QEvent* event, bool& handled);
    void ApplySizeLimits();
    template <class F> void WithStore(F&& f);

    QPointer<QWidget> form_;
    TCtlWindowHook* hook_ = nullptr;
    bool active_ = true;
    QString ini_file_name_;
    QString ini_section_;
    bool use_registry_ = false;
    TWinMinMaxInfo min_max_;
    bool prevent_resize_ = false;
    int version_ = 0;
    bool restored_ = false;
};
