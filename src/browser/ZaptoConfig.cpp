/*
 * Keeps the driver's settings. Setters clamp or validate their values, and the two attachment
 * setters also record theirs in the CEF settings file under "Path Defines". When a CEF application
 * exists, its program folder is the default base for attachments, and once its engine is
 * initialised its memory limit and grace period seed this config. Without it, the application
 * directory is used and nothing is written to disk.
 */
#include "browser/ZaptoConfig.h"

#include "services/PakumoError.h"
#include "browser/CEFConfig.h"
#include "whatsapp/ZaptoText.h"

#include <QCoreApplication>
#include <QDir>

using namespace Qt::StringLiterals;

namespace {

const QString kPathDefines = u"Path Defines"_s;

QString programFolder()
{
    // Without a CEF application, the application directory is used, with a '/' appended.
    if (TCEFConfig *cef = GlobalCEFApp())
        return cef->ProgramFolder();
    return QCoreApplication::applicationDirPath() + u'/';
}

void updateIniFile(const QString &key, const QString &value)
{
    // Without a CEF application, the change stays in memory only.
    if (TCEFConfig *cef = GlobalCEFApp())
        cef->UpdateIniFile(kPathDefines, key, value);
}

} // namespace

TZaptoConfig::TZaptoConfig(QObject *AOwner)
    : QObject(AOwner)
{
    // FReceiveAttachmentAuto starts false, so this is a real change. It assigns the program
    // folder, which creates the attachment folder and can throw EPakumoError out of the
    // constructor.
    SetReceiveAttachmentAuto(true);
    // Before engine initialisation the member defaults stay in place: 1536 MB and 600 s.
    if (const TCEFConfig *cef = GlobalCEFApp(); cef && cef->EngineInitialized()) {
        SetMemoryLimitMB(cef->MemoryLimitMB());
        SetMemoryGraceSec(cef->MemoryGraceSec());
    }
}

void TZaptoConfig::SetControlSendTimeSec(int Value)
{
    // For example, 1 becomes 3 and 10 stays 10.
    FControlSendTimeSec = Value < 3 ? 3 : Value;
}

void TZaptoConfig::SetReceiveAttachmentAuto(bool Value)
{
    // An unchanged value returns here, so the settings file is written only on a real change.
    if (Value == FReceiveAttachmentAuto)
        return;
    // The path is assigned before the flag is set. If creating the folder throws, the flag stays
    // off.
    if (Value && FReceiveAttachmentPath.trimmed().isEmpty())
        SetReceiveAttachmentPath(programFolder());
    FReceiveAttachmentAuto = Value;
    // Stored as "-1" for on and "0" for off.
    updateIniFile(u"Auto Receiver attached"_s, Value ? u"-1"_s : u"0"_s);
}

void TZaptoConfig::SetReceiveAttachmentPath(const QString &Value)
{
    // The stored path already has the attachment folder appended. Assigning the same base again
    // therefore passes this check and runs mkpath again.
    if (Value == FReceiveAttachmentPath)
        return;
    if (Value.isEmpty()) {
        // No folder at all rather than one at the file-system root.
        FReceiveAttachmentPath.clear();
    } else {
        // "C:/data" becomes "C:/data/" plus the attachment folder text. mkpath also creates
        // missing parents. A failure throws before anything is stored, so the old path is kept.
        const QString base = Value.endsWith(u'/') ? Value : Value + u'/';
        const QString folder = base + TZaptoText::Text(Tx_AttachmentFolder);
        if (!QDir().mkpath(folder))
            throw EPakumoError(TZaptoText::Text(Tx_CreateFolderError) + folder);
        FReceiveAttachmentPath = folder + u'/';
    }
    // The file records the base as passed, not the derived folder.
    updateIniFile(u"Auto Receiver attached Path"_s, Value);
}

void TZaptoConfig::SetZoom(int Value)
{
    if (Value == FZoom)
        return;
    // Positive values are mirrored: 3 becomes -3, and 8 becomes -8, which the next check raises to
    // -5.
    int zoom = Value > 0 ? -Value : Value;
    if (zoom < -5)
        zoom = -5;
    FZoom = zoom;
    // Only a real change is announced. The dispatcher answers Th_AlterConfig by applying the zoom
    // to the console.
    if (OnNotificationCenter)
        OnNotificationCenter(Th_AlterConfig, QString(), nullptr);
}

void TZaptoConfig::SetLowBatteryIs(int Value)
{
    // Both ends are allowed: 5 and 90 pass, 4 and 91 throw, and the old value is kept.
    if (Value < 5 || Value > 90)
        throw EPakumoError(TZaptoText::Text(Tx_LowBatteryRange));
    FLowBatteryIs = Value;
}

void TZaptoConfig::SetSecondsMonitor(int Value)
{
    // Zero or less becomes 3, not 1: 0 gives 3, while 1 stays 1.
    FSecondsMonitor = Value < 1 ? 3 : Value;
}
