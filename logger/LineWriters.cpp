// Where a finished message goes. The writers of both families differ only in their row below.
#include <cstdio>

#include "logger/TQuillo.h"
#include "logger/common/Commfunc.h"
#include "platform/Host.h"

namespace {

/// The columns stand in the order of the steps. An empty one means that the step is left out.
struct TLineRule {
    bool messageHook;
    std::optional<EConsoleLevel> echo;
    const char* prefix;  ///< Its "%s" takes the tag.
    bool errorLog;
    std::optional<ELogLevel> levelHook;
    const char* boxWord;
};

// The prefixes are uneven, and stay so: people search their logs for them.
// clang-format off
constexpr TLineRule LineRules[LineKindCount] = {
    //                       message echo       prefix              error  level      box
    //                       hook                                   log    hook
    /* lkDebug            */ {false, clDebug,   "Debug:",           false, {},        nullptr},
    /* lkInfo             */ {false, clInfo,    "Info:(%s)",        false, {},        nullptr},
    /* lkWarn             */ {false, clWarn,    "warn:",            false, {},        nullptr},
    /* lkPyError          */ {false, clPyError, "pyError:",         false, {},        nullptr},
    /* lkError            */ {true,  clError,   "Error: (%s)",      true,  {},        nullptr},
    /* lkFatal            */ {true,  clFatal,   "Fatal: (%s)",      true,  {},        nullptr},
    /* lkLevelDebug       */ {false, {},        "Debug:(%s)",       false, {},        nullptr},
    /* lkLevelPyWarn      */ {false, {},        "PyWarn:(%s)",      false, {},        nullptr},
    /* lkLevelWarn        */ {false, {},        "Warn:(%s)",        false, {},        nullptr},
    /* lkLevelDesignError */ {false, {},        "DesignError:(%s)", true,  {},        "DesignError"},
    /* lkLevelPyError     */ {false, clPyError, "PyError:(%s)",     true,  llPyError, "PyError"},
    /* lkLevelError       */ {true,  clError,   "Error:(%s)",       true,  llError,   "Error"},
    /* lkLevelFatal       */ {true,  clFatal,   "Fatal:(%s)",       true,  llFatal,   "Fatal"},
};

/// By EConsoleLevel. Info's takes the tag and the message, the others the message.
constexpr const char* EchoFormats[] = {
    "Debug: %s\r\n", "Info:(%s)\t%s\r\n", "Warn: %s\r\n",
    "PyError: %s\r\n", "Error: %s\r\n", "Fatal: %s\r\n",
};
// clang-format on

constexpr std::size_t TitleSize = 50;

}  // namespace

/// Once for each logger, as the tag never changes.
TQuillo::TPrefixes TQuillo::BuildPrefixes(const AnsiString& tag) {
    TPrefixes prefixes;
    for (std::size_t kind = 0; kind < prefixes.size(); ++kind) {
        prefixes[kind] = FormatText(LineRules[kind].prefix, tag.c_str());
    }
    return prefixes;
}

void TQuillo::WriteMessage(ELineKind kind, const AnsiString& text) {
    const TLineRule& rule = LineRules[kind];
    if (rule.messageHook && m_fnMessageHook.Function != nullptr) {
        m_fnMessageHook.Function(m_fnMessageHook.Context, text.c_str());
    }
    if (rule.echo && m_setConsoleLevels.load().Contains(*rule.echo)) Echo(*rule.echo, text);
    EnqueueLine(m_asPrefixes[kind], text);
    if (rule.errorLog) WriteFatalErrorFile(m_asPrefixes[kind], text);
    if (rule.levelHook) CallLevelHook(*rule.levelHook, text);
    if (rule.boxWord != nullptr && IsDebugMode() != 0) ShowMessageBox(rule.boxWord, text);
}

void TQuillo::WarnCodeLine(std::int32_t /*code*/, const AnsiString& text) {
    if (!text.IsEmpty()) WarnLine(text);
}

void TQuillo::InfoCodeLine(std::int32_t /*code*/, const AnsiString& text) {
    if (!text.IsEmpty()) InfoLine(text);
}

void TQuillo::PyErrorCodeLine(std::int32_t /*code*/, const AnsiString& text) {
    if (!text.IsEmpty()) PyErrorLine(text);
}

void TQuillo::SetConsoleLevels(TConsoleLevels levels) {
    if (Platform::HasConsoleWindow()) m_setConsoleLevels = levels;
}

void TQuillo::Echo(EConsoleLevel level, const AnsiString& text) {
    if (level == clInfo) {
        OutputConsoleFormat(EchoFormats[level], m_sTag.c_str(), text.c_str());
    } else {
        OutputConsoleFormat(EchoFormats[level], text.c_str());
    }
}

void TQuillo::SetLevelHook(TLevelHook hook) {
    const TLockObj settings(m_csSettings);
    m_fnLevelHook = hook;
}

void TQuillo::CallLevelHook(ELogLevel level, const AnsiString& text) {
    TLevelHook hook{};
    {
        const TLockObj settings(m_csSettings);
        hook = m_fnLevelHook;
    }
    if (hook.Function != nullptr) hook.Function(hook.Context, level, text.c_str());
}

void TQuillo::SetCaption(const char* caption) {
    const TLockObj settings(m_csSettings);
    std::strncpy(m_szCaption, caption != nullptr ? caption : "", sizeof m_szCaption - 1);
}

void TQuillo::ShowMessageBox(const char* levelWord, const AnsiString& text) {
    char title[TitleSize];
    {
        const TLockObj settings(m_csSettings);
        std::snprintf(title, sizeof title, "%s-%s", m_szCaption, levelWord);
    }
    Platform::ShowErrorBox(title, text.c_str());
}
