#pragma once

#include "whatsapp/ZaptoTypes.h"

#include <QString>

// Keys of the driver's translatable texts, in installation order.
enum TZaptoTextKey : int
{
    Tx_NotAfterInit,
    Tx_ErrorConnectingComponent,
    Tx_ErrorCreatingBrowser,
    Tx_NotConnected,
    Tx_ConsoleWithoutScript,
    Tx_EngineVersionIncompatible,
    Tx_LowBatteryRange,
    Tx_QrStyleAfterInit,
    Tx_ScriptVersionIncompatible,
    Tx_ScriptDownloadError,
    Tx_SameCommandTooSoon,
    Tx_UnrecognisedReturn,
    Tx_OnGetQrCodeMissing,
    Tx_ShuttingDownWait,
    Tx_ClosingThreads,
    Tx_ConfirmQuit,
    Tx_QrLoading,
    Tx_QrPointPhone,
    Tx_QrCancelLogin,
    Tx_InvalidNumber,
    Tx_NotInDesignMode,
    Tx_MethodAfterInit,
    Tx_NoContactsToExport,
    Tx_ContactsSaveFailed,
    Tx_FormNotFound,
    Tx_InvalidPath,
    Tx_GlobalEngineMissing,
    Tx_ClosingApplication,
    Tx_FileError,
    Tx_UnidentifiedError,
    Tx_ComponentCaption,
    Tx_InitializingWait,
    Tx_UnrecognisedClass,
    Tx_SslLibrariesMissing,
    Tx_ExportedFrom,
    Tx_ContactMuted,
    Tx_CapturedAt,
    Tx_PreviousLoginClosing,
    Tx_StatusConnectedOk,
    Tx_StatusInitializing,
    Tx_StatusNotConnected,
    Tx_StatusDisconnected,
    Tx_StatusServerConnected,
    Tx_StatusEndedByPhone,
    Tx_StatusConnecting,
    Tx_StatusPhoneOff,
    Tx_StatusWaitingQr,
    Tx_StatusTimeOut,
    Tx_StatusDestroying,
    Tx_StatusFinished,
    Tx_NothingToSend,
    Tx_ObjectTypeMismatch,
    Tx_DataSetWithoutConnection,
    Tx_ConnectionNotLinked,
    Tx_InvalidAssignment,
    Tx_DeveloperNotice,
    Tx_AttachmentFolder,
    Tx_CreateFolderError,
    Tx_SaveAttachmentError,
    Tx_EngineNotInitialized,
    Tx_MemUsed,
    Tx_MemTotal,
    Tx_MemAvailable,
    Tx_MemLoad,
    Tx_NetCaption,
    Tx_NetType,
    Tx_NetProtocol,
    Tx_NetServer,
    Tx_NetPort,
    Tx_NetUser,
    Tx_NetPassword,
    Tx_NetScript,
    Tx_NetBypass,
    Tx_NetMaxConnections,
    Tx_NetHeaders,
    Tx_NetHeaderName,
    Tx_NetHeaderValue,
    Tx_NetSave,
    Tx_NetCancel,
    Tx_NetConfirm,
};

inline constexpr int TZaptoTextCount = Tx_NetConfirm + 1;

// The process-wide table of the driver's texts, one current text per key. Read a key each time it
// is needed: a language change replaces the texts for every thread. Texts with %s are formatted by
// their callers.
class TZaptoText final
{
public:
    TZaptoText() = delete;

    // Current text of the key; before the first installation every key is empty except
    // Tx_ComponentCaption ("TZapto component").
    static QString Text(TZaptoTextKey PKey);

    // Replaces the key's current text.
    static void Install(TZaptoTextKey PKey, const QString &PText);
};

// Fills the text table for a language: always Portuguese first, then English or Spanish over it.
class TTranslatorZapto final
{
public:
    void SetTranslator(TLanguageZapto PLanguage);

private:
    static void LanguageDefault();
    static void LanguageEnglish();
    static void LanguageEspanol();
    static void LanguageFarsi();
};
