/*
 * Loads a PNG from the program's RCDATA resources, decodes it through WIC into premultiplied float
 * pixels, scales it by area averaging and lays it over a background colour in a 24-bit DIB
 * section. Decode, Taps and Resize work only on the Image; LoadFitted chains them, and Show hands
 * the result to a static control, freeing the bitmap the control held before.
 */
#include "ui/picture.h"

#include "ui/com_ref.h"

#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace vantorel::picture {
namespace {

// Premultiplied blue, green, red, alpha per pixel, 0..255.
struct Image {
    // px holds w * h * 4 floats, row after row from the top.
    int w = 0, h = 0;
    std::vector<float> px;
};

bool Decode(const wchar_t* name, Image& out)
{
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC info = FindResourceW(module, name, RT_RCDATA);
    HGLOBAL data = info ? LoadResource(module, info) : nullptr;
    void* bytes = data ? LockResource(data) : nullptr;
    const DWORD size = info ? SizeofResource(module, info) : 0;
    // A missing or empty resource fails before COM is touched.
    if (!bytes || size == 0) return false;

    // COM for this call, whatever the thread had set up before.
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool ok = false;
    {
        ComRef<IWICImagingFactory> factory;
        ComRef<IWICStream> stream;
        ComRef<IWICBitmapDecoder> decoder;
        ComRef<IWICBitmapFrameDecode> frame;
        ComRef<IWICFormatConverter> converter;
        UINT w = 0, h = 0;
        // The chain stops at the first failing call, and a zero width or height also fails.
        ok = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_PPV_ARGS(&factory.p))) &&
             SUCCEEDED(factory->CreateStream(&stream.p)) &&
             SUCCEEDED(stream->InitializeFromMemory(static_cast<BYTE*>(bytes), size)) &&
             SUCCEEDED(factory->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand,
                                                        &decoder.p)) &&
             SUCCEEDED(decoder->GetFrame(0, &frame.p)) && SUCCEEDED(factory->CreateFormatConverter(&converter.p)) &&
             SUCCEEDED(converter->Initialize(frame.p, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr,
                                             0.0, WICBitmapPaletteTypeCustom)) &&
             SUCCEEDED(converter->GetSize(&w, &h)) && w > 0 && h > 0;
        if (ok) {
            std::vector<BYTE> raw(static_cast<std::size_t>(w) * h * 4);
            // The stride is w * 4 bytes because the converter yields 32-bit BGRA.
            ok = SUCCEEDED(converter->CopyPixels(nullptr, w * 4, static_cast<UINT>(raw.size()), raw.data()));
            out.w = static_cast<int>(w);
            out.h = static_cast<int>(h);
            out.px.resize(raw.size());
            for (std::size_t i = 0; i < raw.size(); i += 4) {
                // A pixel with blue 200 and alpha 128 stores blue 200 * 128 / 255, about 100.4.
                const float a = raw[i + 3] / 255.0f;
                for (std::size_t c = 0; c < 3; ++c) out.px[i + c] = raw[i + c] * a;
                // Alpha itself stays on the 0..255 scale.
                out.px[i + 3] = raw[i + 3];
            }
        }
    }
    // S_OK and S_FALSE both need a matching CoUninitialize; a failed init, such as a thread
    // already in another apartment mode, must not get one.
    if (SUCCEEDED(init)) CoUninitialize();
    return ok;
}

struct Tap {
    int index;
    float weight;
};

// For each of `to` target pixels, the source pixels it covers out of `from`, weighted by how
// much of each it covers: an area average, sound both for shrinking (the logos) and for
// growing (the QR code at high DPI).
std::vector<std::vector<Tap>> Taps(int from, int to)
{
    // Shrinking 3 to 2 gives step 1.5: target 0 covers source 0 fully and half of source 1,
    // weights 0.667 and 0.333; growing 2 to 3, target 1 takes 0.5 from each source. Each target's
    // weights sum to 1.
    std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(to));
    const double step = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        const double lo = i * step, hi = (i + 1) * step;
        for (int j = static_cast<int>(lo); j < from && j < hi; ++j) {
            const double covered = std::min(hi, j + 1.0) - std::max(lo, static_cast<double>(j));
            // Slivers left by floating-point rounding are skipped.
            if (covered > 1e-9) taps[static_cast<std::size_t>(i)].push_back({j, static_cast<float>(covered / step)});
        }
    }
    return taps;
}

// Separable: first each source row is scaled to width w into rows, then each output row gathers
// rows by the vertical taps.
Image Resize(const Image& src, int w, int h)
{
    const auto tx = Taps(src.w, w), ty = Taps(src.h, h);
    std::vector<float> rows(static_cast<std::size_t>(w) * src.h * 4, 0.0f);
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < w; ++x)
            for (const Tap& t : tx[static_cast<std::size_t>(x)])
                for (int c = 0; c < 4; ++c)
                    rows[(static_cast<std::size_t>(y) * w + x) * 4 + c] +=
                        src.px[(static_cast<std::size_t>(y) * src.w + t.index) * 4 + c] * t.weight;
    Image out{w, h, std::vector<float>(static_cast<std::size_t>(w) * h * 4, 0.0f)};
    for (int y = 0; y < h; ++y)
        for (const Tap& t : ty[static_cast<std::size_t>(y)])
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c)
                    out.px[(static_cast<std::size_t>(y) * w + x) * 4 + c] +=
                        rows[(static_cast<std::size_t>(t.index) * w + x) * 4 + c] * t.weight;
    return out;
}

}  // namespace

gdi::Bitmap LoadFitted(const wchar_t* name, int width, int height, COLORREF background)
{
    if (width <= 0 || height <= 0) return {};
    Image src;
    if (!Decode(name, src)) return {};
    // One scale for both axes keeps proportions: 1000 x 600 into 200 x 200 gives scale 0.2, a 200
    // x 120 picture and top 40.
    const double scale = std::min(static_cast<double>(width) / src.w, static_cast<double>(height) / src.h);
    // Rounding may not exceed the box or reach zero, so each side stays within 1..box.
    const int w = std::clamp(static_cast<int>(std::lround(src.w * scale)), 1, width);
    const int h = std::clamp(static_cast<int>(std::lround(src.h * scale)), 1, height);
    const Image fitted = Resize(src, w, h);
    const int left = (width - w) / 2, top = (height - h) / 2;

    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;  // no alpha: the static control shows it as it is
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    gdi::Bitmap bitmap(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits) return {};
    // DIB rows are padded to 4 bytes: width 5 needs 15 bytes and gets 16.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~static_cast<std::size_t>(3);
    // Blue, green, red, in the same order as the DIB's bytes and the Image's channels.
    const float back[3] = {static_cast<float>(GetBValue(background)), static_cast<float>(GetGValue(background)),
                           static_cast<float>(GetRValue(background))};
    auto* out = static_cast<BYTE*>(bits);
    for (int y = 0; y < height; ++y) {
        BYTE* row = out + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            const bool inside = x >= left && x < left + w && y >= top && y < top + h;
            const float* p =
                inside ? &fitted.px[(static_cast<std::size_t>(y - top) * w + (x - left)) * 4] : nullptr;
            // Outside the fitted picture cover is 0, so those pixels take the background alone.
            const float cover = p ? std::clamp(p[3] / 255.0f, 0.0f, 1.0f) : 0.0f;
            for (int c = 0; c < 3; ++c) {
                // Premultiplied colour over the background: colour plus background times uncovered
                // share.
                const float v = (p ? p[c] : 0.0f) + back[c] * (1.0f - cover);
                row[x * 3 + c] = static_cast<BYTE>(std::clamp(std::lround(v), 0L, 255L));
            }
        }
    }
    return bitmap;
}

void Show(HWND control, const wchar_t* name, COLORREF background)
{
    RECT r{};
    GetClientRect(control, &r);
    // A null name yields an empty bitmap, so the control is given no image.
    gdi::Bitmap fitted = name ? LoadFitted(name, r.right - r.left, r.bottom - r.top, background) : gdi::Bitmap();
    // The control owns the bitmap it shows from now on and hands back the one it showed before.
    const HBITMAP shown = fitted.Release();
    gdi::Bitmap old(reinterpret_cast<HBITMAP>(
        SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(shown))));
    // When the control hands back the handle just given, old gives it up rather than free the
    // bitmap now shown.
    if (old.Get() == shown) (void)old.Release();
}

}  // namespace vantorel::picture
