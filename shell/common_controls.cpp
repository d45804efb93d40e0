#include "shell/common_controls.h"

#include <commctrl.h>

namespace shell {
namespace {

HMODULE CommonControls() {
  // By its module name alone, as an import would name it: the manifest's
  // dependency on the version 6 controls redirects the name to that
  // side-by-side assembly before any folder is searched.
  static const HMODULE dll = ::LoadLibraryW(L"comctl32.dll");
  return dll;
}

template <class Function>
Function* Find(const char* name) {
  const HMODULE dll = CommonControls();
  if (!dll) return nullptr;
  // GetProcAddress returns a generic function pointer; its real type is the
  // one the function is documented with.
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(::GetProcAddress(dll, name)));
}

}  // namespace

bool InitializeCommonControls(DWORD classes) {
  using InitCommonControlsExFn = BOOL WINAPI(const INITCOMMONCONTROLSEX*);
  const auto initialize = Find<InitCommonControlsExFn>("InitCommonControlsEx");
  INITCOMMONCONTROLSEX controls{sizeof controls, classes};
  return initialize && initialize(&controls);
}

HRESULT LoadIconWithScaleDownLate(HINSTANCE instance, const wchar_t* name, int width, int height, HICON* icon) {
  using LoadIconWithScaleDownFn = HRESULT WINAPI(HINSTANCE, PCWSTR, int, int, HICON*);
  const auto load = Find<LoadIconWithScaleDownFn>("LoadIconWithScaleDown");
  return load ? load(instance, name, width, height, icon) : E_NOTIMPL;
}

}  // namespace shell
