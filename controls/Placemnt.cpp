/*
 * Hooks the form's events so that the first Show restores the stored placement and each Close
 * saves it, while the form is active. Saving and restoring both go through WithStore, which picks
 * the registry or an INI file on each call and opens the store only for the duration of that call.
 * The size limits are applied again whenever they change and after each restore.
 */
#include "controls/Placemnt.h"
#include "controls/AppUtils.h"
#include "controls/CtlHook.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/IniFile.h"

#include <QEvent>

// The form is the parent, so this object goes with the form. form_ is a QPointer, which turns null
// if the form is destroyed first, hence the null checks below.
TFormPlacement::TFormPlacement(QWidget* form) : QObject(form), form_(form)
{
    hook_ = new TCtlWindowHook(this);
    hook_->OnBeforeMessage = [this](QObject*, QEvent* event, bool& handled) { FormEvent(event, handled); };
    hook_->SetWinControl(form);
    hook_->SetActive(true);
}

TFormPlacement::~TFormPlacement() = default;

QString TFormPlacement::IniFileName() const
{
    // The default name is computed on each call, not cached.
    return ini_file_name_.isEmpty() ? GetDefaultIniName() : ini_file_name_;
}

QString TFormPlacement::IniSection() const
{
    return ini_section_.isEmpty() ? GetDefaultSection(form_) : ini_section_;
}

void TFormPlacement::SetMinMaxInfo(const TWinMinMaxInfo& value)
{
    min_max_ = value;
    ApplySizeLimits();
}

void TFormPlacement::SetPreventResize(bool value)
{
    if (value == prevent_resize_)
        return;
    prevent_resize_ = value;
    // Changing the frame's buttons recreates a shown window: only before it shows.
    if (form_ && !form_->isVisible())
        form_->setWindowFlag(Qt::WindowMaximizeButtonHint, !value);
    ApplySizeLimits();
}

void TFormPlacement::ApplySizeLimits()
{
    if (!form_)
        return;
    if (prevent_resize_) {
        // Fixes the form at its current size, so this runs again after a restore to take the
        // restored size.
        form_->setFixedSize(form_->size());
        return;
    }
    form_->setMinimumSize(min_max_.MinTrackWidth, min_max_.MinTrackHeight);
    // A maximum of 0 or less means no limit.
    form_->setMaximumSize(min_max_.MaxTrackWidth > 0 ? min_max_.MaxTrackWidth : QWIDGETSIZE_MAX,
                          min_max_.MaxTrackHeight > 0 ? min_max_.MaxTrackHeight : QWIDGETSIZE_MAX);
}

template <class F> void TFormPlacement::WithStore(F&& f)
{
    if (use_registry_) {
        f(RegistryPlacementStore(IniFileName()));
    } else {
        // The INI file object lives only for this call.
        TIniFile ini(IniFileName());
        f(IniPlacementStore(ini));
    }
}

void TFormPlacement::SaveFormPlacement()
{
    if (!form_)
        return;
    const QString section = IniSection();
    WithStore([&](const TPlacementStore& store) {
        WriteFormPlacement(form_, store, section);
        store.Write(section, QStringLiteral("FormVersion"), IntToStr(version_));
        QWidget* focus = form_->focusWidget();
        // Only a named descendant is recorded. Otherwise an empty name is written, which clears an
        // older value.
        const bool ownFocus = focus && focus != form_ && form_->isAncestorOf(focus) && !focus->objectName().isEmpty();
        store.Write(section, QStringLiteral("ActiveControl"), ownFocus ? focus->objectName() : QString());
    });
    if (OnSavePlacement)
        OnSavePlacement(this);
}

void TFormPlacement::RestoreFormPlacement()
{
    if (!form_)
        return;
    const QString section = IniSection();
    WithStore([&](const TPlacementStore& store) {
        const QString storedVersion = store.Read(section, QStringLiteral("FormVersion"), QString());
        // An unparsable stored version falls back to version_ - 1, so it counts as a mismatch. A
        // missing version still restores. The return leaves only the lambda, so restored_ is still
        // set and OnRestorePlacement still fires.
        if (!storedVersion.isEmpty() && StrToIntDef(storedVersion, version_ - 1) != version_)
            return;
        ReadFormPlacement(form_, store, section);
        const QString active = store.Read(section, QStringLiteral("ActiveControl"), QString());
        if (!active.isEmpty())
            if (auto* control = form_->findChild<QWidget*>(active))
                control->setFocus();
    });
    restored_ = true;
    ApplySizeLimits();
    if (OnRestorePlacement)
        OnRestorePlacement(this);
}

void TFormPlacement::FormEvent(QEvent* event, bool&)
{
    if (!active_)
        return;
    switch (event->type()) {
    case QEvent::Show:
        // Restoring only on the first show means a later hide and show keeps the current
        // placement. An explicit RestoreFormPlacement call before showing also prevents the
        // restore here.
        if (!restored_)
            RestoreFormPlacement();
        break;
    case QEvent::Close:
        // A placement that cannot be written must not keep the window open
        // nor trouble the user: it is only a convenience.
        try {
            SaveFormPlacement();
        } catch (const Exception&) {
        }
        break;
    default: break;
    }
}
