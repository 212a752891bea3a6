// Windows' chooser: the common item dialog (COM), shown on the request's own
// thread without an owner, so the setup keeps drawing and answering keys.
#if defined(_WIN32)

#include "platform/platform_win32.h"

// After windows.h: the shell headers use its types without including it.
#include <shobjidl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform_chooser.h"
#include "platform/platform_filechooser.h"
#include "platform/platform_files.h"

namespace {

// As the dialog's Cancel button would: the dialog returns "cancelled".
void PLAT_CloseDialog(HWND dialog) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

BOOL CALLBACK PLAT_CloseThreadWindow(HWND window, LPARAM) {
    PLAT_CloseDialog(window);
    return TRUE;
}

// Learns the dialog's window once it is on screen, so that abandoning the
// request from the setup's thread can close it.
class plat_dialog_events_t : public IFileDialogEvents {
  public:
    explicit plat_dialog_events_t(plat_chooser_state_t &state) : state_(state) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IFileDialogEvents)) {
            *object = static_cast<IFileDialogEvents *>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the stack of the thread that shows the dialog.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE OnFileOk(IFileDialog *) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnFolderChanging(IFileDialog *, IShellItem *) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnFolderChange(IFileDialog *dialog) override {
        Learn(dialog);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnSelectionChange(IFileDialog *dialog) override {
        Learn(dialog);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnShareViolation(IFileDialog *, IShellItem *,
                                               FDE_SHAREVIOLATION_RESPONSE *) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnTypeChange(IFileDialog *dialog) override {
        Learn(dialog);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnOverwrite(IFileDialog *, IShellItem *,
                                          FDE_OVERWRITE_RESPONSE *) override {
        return S_OK;
    }

  private:
    void Learn(IFileDialog *dialog) {
        if (state_.dialog.load() != nullptr) {
            return;
        }
        IOleWindow *window = nullptr;
        if (SUCCEEDED(dialog->QueryInterface(IID_IOleWindow, reinterpret_cast<void **>(&window)))) {
            HWND hwnd = nullptr;
            if (SUCCEEDED(window->GetWindow(&hwnd)) && hwnd != nullptr) {
                state_.dialog = hwnd;
                if (state_.abandoned) {
                    PLAT_CloseDialog(hwnd);
                }
            }
            window->Release();
        }
    }

    plat_chooser_state_t &state_;
};

plat_file_chooser_result_t PLAT_ShowItemDialog(const plat_chooser_ask_t &request,
                                               plat_chooser_state_t &state) {
    state.thread = GetCurrentThreadId();
    IFileOpenDialog *dialog = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IFileOpenDialog, reinterpret_cast<void **>(&dialog));
    if (FAILED(hr) || dialog == nullptr) {
        char text[96];
        std::snprintf(text, sizeof(text),
                      "The system's file chooser could not be created (error 0x%08lx).",
                      static_cast<unsigned long>(hr));
        return PLAT_ChooserFailure(PLAT_CHOOSER_UNAVAILABLE, text);
    }
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    options |= FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR;
    if (request.directory) {
        options |= FOS_PICKFOLDERS;
    } else {
        options |= FOS_FILEMUSTEXIST;
        if (request.multiple) {
            options |= FOS_ALLOWMULTISELECT;
        }
    }
    dialog->SetOptions(options);
    // Shown text: what is not UTF-8 shows as a replacement character.
    dialog->SetTitle(PLAT_ToWideForDisplay(request.title).c_str());

    std::wstring name;
    std::wstring patterns;
    for (const std::string &extension : request.extensions) {
        name += (name.empty() ? L"" : L", ") + PLAT_ToWideForDisplay("*." + extension);
        patterns += (patterns.empty() ? L"" : L";") + PLAT_ToWideForDisplay("*." + extension);
    }
    if (!request.directory && !patterns.empty()) {
        const COMDLG_FILTERSPEC types[] = {{name.c_str(), patterns.c_str()},
                                           {L"All files", L"*.*"}};
        dialog->SetFileTypes(2, types);
        dialog->SetFileTypeIndex(1);
    }
    // A folder that has no wide name cannot be opened: the dialog starts
    // where Windows starts it, and says nothing of a folder it was not given.
    const std::optional<std::wstring> start_folder =
        request.folder.empty() ? std::nullopt : PLAT_ToWide(request.folder);
    if (!request.folder.empty() && !start_folder) {
        std::fprintf(stderr, "The file chooser cannot open the folder %s: it is not UTF-8.\n",
                     request.folder.c_str());
    }
    if (start_folder) {
        IShellItem *folder = nullptr;
        if (SUCCEEDED(SHCreateItemFromParsingName(start_folder->c_str(), nullptr, IID_IShellItem,
                                                  reinterpret_cast<void **>(&folder)))) {
            dialog->SetFolder(folder);
            folder->Release();
        }
    }

    plat_dialog_events_t events(state);
    DWORD cookie = 0;
    const bool advised = SUCCEEDED(dialog->Advise(&events, &cookie));
    // No owner: an owned dialog would disable the setup's window, and the
    // setup keeps drawing and answering keys while the dialog is open.
    hr = dialog->Show(nullptr);
    if (advised) {
        dialog->Unadvise(cookie);
    }
    plat_file_chooser_result_t result;
    if (hr == HRESULT_FROM_WIN32(ERROR_CANCELLED) || state.abandoned) {
        result = PLAT_ChooserFailure(PLAT_CHOOSER_CANCELLED, "");
    } else if (FAILED(hr)) {
        char text[80];
        std::snprintf(text, sizeof(text), "The system's file chooser failed (error 0x%08lx).",
                      static_cast<unsigned long>(hr));
        result = PLAT_ChooserFailure(PLAT_CHOOSER_FAILED, text);
    } else {
        std::vector<std::u16string> names;
        IShellItemArray *items = nullptr;
        DWORD count = 0;
        if (SUCCEEDED(dialog->GetResults(&items)) && items != nullptr &&
            SUCCEEDED(items->GetCount(&count))) {
            for (DWORD i = 0; i < count; ++i) {
                IShellItem *item = nullptr;
                PWSTR path = nullptr;
                if (SUCCEEDED(items->GetItemAt(i, &item)) &&
                    SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
                    names.emplace_back(reinterpret_cast<const char16_t *>(path));
                    CoTaskMemFree(path);
                }
                if (item != nullptr) {
                    item->Release();
                }
            }
        }
        if (items != nullptr) {
            items->Release();
        }
        result = PLAT_ChooserResultFromUtf16(names, request.directory);
    }
    dialog->Release();
    return result;
}

} // namespace

plat_file_chooser_result_t PLAT_RunSystemChooser(plat_chooser_state_t &state,
                                                 const plat_chooser_ask_t &request) {
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    if (FAILED(init)) {
        return PLAT_ChooserFailure(PLAT_CHOOSER_UNAVAILABLE,
                                   "The system's file chooser could not be started.");
    }
    plat_file_chooser_result_t result = PLAT_ShowItemDialog(request, state);
    CoUninitialize();
    return result;
}

void PLAT_CloseSystemChooser(plat_chooser_state_t &state) {
    if (HWND dialog = state.dialog.load()) {
        PLAT_CloseDialog(dialog);
    } else if (const DWORD thread = state.thread.load()) {
        // Where the dialog told nothing of its window: the chooser's thread
        // shows no other.
        EnumThreadWindows(thread, PLAT_CloseThreadWindow, 0);
    }
}

std::string PLAT_ChooserParentId(SDL_Window *) {
    // No owner, as above.
    return "";
}

#endif
