/*
 * Wraps a few user32 calls behind plain integers and structs, with real bodies for Windows and
 * stubs for other systems, chosen by the preprocessor. The restyle and the move act on the root
 * ancestor of the handle they get, while click-through changes the very window named. The
 * functions share no state.
 */
#include "win_manager.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace velmora::winmgr {

#ifdef _WIN32

namespace {

// The trailing underscores keep these names clear of the windows.h macros, which would be expanded
// inside the declarations.
constexpr UINT SPI_GETWORKAREA_ = 48;
constexpr int SM_XVIRTUALSCREEN_ = 76;
constexpr int SM_YVIRTUALSCREEN_ = 77;
constexpr int SM_CXVIRTUALSCREEN_ = 78;
constexpr int SM_CYVIRTUALSCREEN_ = 79;
constexpr UINT GA_ROOT_ = 2;
constexpr int GWL_STYLE_ = -16;
constexpr int GWL_EXSTYLE_ = -20;
constexpr LONG WS_CAPTION_ = 0x00C00000L;
constexpr LONG WS_THICKFRAME_ = 0x00040000L;
constexpr LONG WS_SYSMENU_ = 0x00080000L;
constexpr LONG WS_MINIMIZEBOX_ = 0x00020000L;
constexpr LONG WS_EX_LAYERED_ = 0x00080000L;
constexpr LONG WS_EX_TRANSPARENT_ = 0x00000020L;
constexpr UINT SWP_NOSIZE_ = 0x1;
constexpr UINT SWP_NOMOVE_ = 0x2;
constexpr UINT SWP_FRAMECHANGED_ = 0x20;
constexpr UINT WM_SYSCOMMAND_ = 0x0112;
// The system keeps the low four bits of a WM_SYSCOMMAND code for itself; 0xF010 + 2 = 0xF012
// starts the move as if the caption had been grabbed.
constexpr WPARAM SC_MOVE_HTCAPTION = 0xF010 + 2;

HWND to_hwnd(NativeHandle handle)
{
    return reinterpret_cast<HWND>(handle);
}

// The pointer-sized style functions exist only in 64-bit user32; 32-bit Windows has the LONG
// pair alone. They are looked up at run time, so one source serves both.
using GetLongPtrFn = LONG_PTR(WINAPI *)(HWND, int);
using SetLongPtrFn = LONG_PTR(WINAPI *)(HWND, int, LONG_PTR);

template<typename Fn> Fn user32_function(const char *name)
{
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (!user32)
        return nullptr;
    FARPROC proc = GetProcAddress(user32, name);
    return reinterpret_cast<Fn>(reinterpret_cast<void *>(proc));
}

} // namespace

bool is_windows()
{
    return true;
}

std::optional<WorkArea> work_area()
{
    RECT rect = { 0, 0, 0, 0 };
    SystemParametersInfoW(SPI_GETWORKAREA_, 0, &rect, 0);
    return WorkArea { static_cast<int>(rect.left), static_cast<int>(rect.top),
                      static_cast<int>(rect.right), static_cast<int>(rect.bottom) };
}

std::optional<VirtualScreen> virtual_screen()
{
    return VirtualScreen { GetSystemMetrics(SM_XVIRTUALSCREEN_),
                           GetSystemMetrics(SM_YVIRTUALSCREEN_),
                           GetSystemMetrics(SM_CXVIRTUALSCREEN_),
                           GetSystemMetrics(SM_CYVIRTUALSCREEN_) };
}

bool restyle_frameless(NativeHandle handle)
{
    HWND hwnd = GetAncestor(to_hwnd(handle), GA_ROOT_);
    LONG style = GetWindowLongW(hwnd, GWL_STYLE_);
    style &= ~(WS_CAPTION_ | WS_THICKFRAME_);
    style |= WS_SYSMENU_ | WS_MINIMIZEBOX_;
    SetWindowLongW(hwnd, GWL_STYLE_, style);
    // Windows caches the frame, so a style change takes full effect only with SWP_FRAMECHANGED_;
    // the other two flags make the zero position and size ignored.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE_ | SWP_NOSIZE_ | SWP_FRAMECHANGED_);
    return true;
}

bool begin_native_move(NativeHandle handle)
{
    HWND hwnd = GetAncestor(to_hwnd(handle), GA_ROOT_);
    if (!hwnd)
        return false;
    // The pressed window usually holds the mouse capture, which must be let go before the system's
    // move loop can take the pointer.
    if (!ReleaseCapture())
        return false;
    // Posted, not sent: the call returns before the move begins, and true means only that the
    // message was queued.
    return PostMessageW(hwnd, WM_SYSCOMMAND_, SC_MOVE_HTCAPTION, 0) != 0;
}

bool make_click_through(NativeHandle handle)
{
    HWND hwnd = to_hwnd(handle);
    if (!hwnd)
        return false;
    static const auto get_ptr = user32_function<GetLongPtrFn>("GetWindowLongPtrW");
    static const auto set_ptr = user32_function<SetLongPtrFn>("SetWindowLongPtrW");
    // Both or neither, so the style is read and written at the same width.
    if (get_ptr && set_ptr) {
        LONG_PTR ex = get_ptr(hwnd, GWL_EXSTYLE_);
        set_ptr(hwnd, GWL_EXSTYLE_, ex | WS_EX_LAYERED_ | WS_EX_TRANSPARENT_);
    } else {
        LONG ex = GetWindowLongW(hwnd, GWL_EXSTYLE_);
        SetWindowLongW(hwnd, GWL_EXSTYLE_, ex | WS_EX_LAYERED_ | WS_EX_TRANSPARENT_);
    }
    return true;
}

#else

bool is_windows()
{
    return false;
}

// Empty rather than a zero rectangle, so a caller can tell "no such service" from a failed query
// on Windows.
std::optional<WorkArea> work_area()
{
    return std::nullopt;
}

std::optional<VirtualScreen> virtual_screen()
{
    return std::nullopt;
}

bool restyle_frameless(NativeHandle)
{
    return false;
}

bool begin_native_move(NativeHandle)
{
    return false;
}

bool make_click_through(NativeHandle)
{
    return false;
}

#endif

} // namespace velmora::winmgr
