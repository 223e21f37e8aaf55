/*
 * Holds a kept picture, a foreground, a background and an alpha mask, and turns the user's actions
 * into new layers, frame positions and status texts. Layers are shared pointers to constant
 * pictures: an edit puts a new picture in place of the old one, so several layers can share one
 * bitmap. After a layer change ShowView must run, because it drops the cached view and rewrites
 * the status; WorkingView and ViewRegion then build pixels on demand. Generating and saving read
 * the layers, mask and frames directly, whatever view is shown.
 */
#include "maker/PortraitMaker.h"

#include "imaging/PixelOps.h"
#include "maker/Compose.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace visagist::maker {
namespace {

std::string PositionText(Point p) {
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

// The part of a picture inside region, clipped to it, in the picture's format.
Bitmap CutRegion(const Bitmap& picture, const Rect& region) {
    const Rect clipped = region.Intersected({0, 0, picture.Width(), picture.Height()});
    // A region wholly outside the picture gives a 0 × 0 bitmap in the same format, so callers get
    // no null or error to handle.
    if (clipped.Empty()) return Bitmap(0, 0, picture.Format());
    Bitmap part = Bitmap::Uninitialized(clipped.width, clipped.height, picture.Format());
    const int bpp = picture.BytesPerPixel();
    for (int y = 0; y < clipped.height; ++y)
        std::memcpy(part.Row(y), picture.Row(clipped.y + y) + std::size_t(clipped.x) * bpp,
                    part.Stride());
    return part;
}

std::string SizeText(int width, int height) {
    return std::to_string(width) + " X " + std::to_string(height);
}

bool SizeWithin(int width, int height, std::uint64_t budget) {
    // The product is taken in 64 bits, since 70000 × 70000 = 4,900,000,000 would overflow an int.
    // Sizes must already be positive, which Zoom checks first: a negative one would turn huge in
    // the conversion.
    return width <= Bitmap::MaxEdge && height <= Bitmap::MaxEdge &&
           std::uint64_t(width) * std::uint64_t(height) <= budget;
}

// A 1:1 cut of the rectangle; pixels beyond the layer's edge take the outside value. The same
// bytes as CropScale(layer, rect, rect's size, Bgra32) inside the layer.
Bitmap CutRect(const LayerPicture& held, const Rect& rect, const std::uint8_t (&outside)[4]) {
    // The bitmap starts uninitialized, so the loop has to write all four bytes of each pixel,
    // either from the layer or from the outside value.
    Bitmap cut = Bitmap::Uninitialized(rect.width, rect.height, PixelFormat::Bgra32);
    const Bitmap& layer = held.Colour();
    const int bpp = layer.BytesPerPixel();
    for (int y = 0; y < rect.height; ++y) {
        std::uint8_t* out = cut.Row(y);
        const int sy = rect.y + y;
        for (int x = 0; x < rect.width; ++x, out += 4) {
            const int sx = rect.x + x;
            // Unlike CutRegion, the result keeps the full size of the rectangle: with rect.x = -10
            // the first ten columns take the outside value and column 10 reads layer column 0.
            if (sy < 0 || sy >= layer.Height() || sx < 0 || sx >= layer.Width()) {
                for (int c = 0; c < 4; ++c)
                    out[c] = outside[c];
                continue;
            }
            const std::uint8_t* in = layer.Row(sy) + std::size_t(sx) * bpp;
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = held.AlphaAt(in); // a layer without alpha reads as alpha 0
        }
    }
    return cut;
}

bool PathExists(const std::string& path) {
    std::error_code error;
    // The overload with an error code returns false on failure instead of throwing.
    return std::filesystem::exists(path, error);
}

} // namespace

// All layer pointers get an empty picture and the mask an empty layer, so the methods below can
// dereference them before anything is loaded.
PortraitMaker::PortraitMaker(int headSide) : frames_(headSide) {
    const Held empty = Hold(Bitmap());
    kept_ = foreground_ = background_ = empty;
    alpha_ = Share(AlphaLayer());
}

PortraitMaker::Picture PortraitMaker::Share(Bitmap picture) {
    return std::make_shared<const Bitmap>(std::move(picture));
}

PortraitMaker::Held PortraitMaker::Hold(Bitmap picture) {
    return std::make_shared<const LayerPicture>(std::move(picture));
}

PortraitMaker::Mask PortraitMaker::Share(AlphaLayer mask) {
    return std::make_shared<const AlphaLayer>(std::move(mask));
}

// Once constructed, the mask is replaced through here, because the picture cached by Alpha() has
// to be dropped with the mask it was made from.
void PortraitMaker::SetAlpha(Mask alpha) {
    alpha_ = std::move(alpha);
    alphaPicture_.reset();
}

const Bitmap& PortraitMaker::Alpha() const {
    // The mask's displayable picture is made on first request and kept until SetAlpha replaces the
    // mask.
    if (!alphaPicture_) alphaPicture_ = Share(alpha_->Picture());
    return *alphaPicture_;
}

// ---- Loading ----

void PortraitMaker::SetLayersFrom(const Held& picture) {
    // All three point at the same object. Zoom and Crop later compare background and foreground by
    // pointer to learn that they are still one picture and need processing once.
    kept_ = foreground_ = background_ = picture;
    SetAlpha(nullptr); // the old layer goes before the new one is made
    SetAlpha(Share(picture->AlphaLevels()));
    // While this flag holds, foreground and background are one Bgra32 picture, and the normal view
    // is read from the foreground without composing. An edit that changes a layer or the mask must
    // clear it.
    layersAsLoaded_ = picture->Format() == PixelFormat::Bgra32;
}

void PortraitMaker::LoadPicture(Held picture, const std::string& sourceName) {
    SetLayersFrom(picture);
    // An empty name keeps the earlier one, which is how Restore reloads the picture without losing
    // its source.
    if (!sourceName.empty()) sourceName_ = sourceName;
    RefreshPictureSize(kept_->Width(), kept_->Height());
}

PictureResult PortraitMaker::OpenFile(const std::string& path, Point visibleOrigin,
                                      const PictureOptions& options) {
    PictureResult read = LoadImageFile(path, ReadFormat::Bgra32, options);
    // A failed read returns before any member is touched, so the current picture, frames and
    // status stay as they were.
    if (!read.Ok()) return read;
    OpenPicture(std::move(read.Picture), path, visibleOrigin);
    return PictureResult{};
}

void PortraitMaker::OpenPicture(Bitmap picture, const std::string& path, Point visibleOrigin) {
    // Never smaller than the half-body frame: a small picture gets white to its right and below.
    if (picture.Width() < HalfBodyWidth) picture.SetSize(HalfBodyWidth, picture.Height());
    // The width was settled first, so this call passes on the widened value: 200 × 300 becomes 360
    // × 300, then 360 × 512.
    if (picture.Height() < HalfBodyHeight) picture.SetSize(picture.Width(), HalfBodyHeight);
    LoadPicture(Hold(std::move(picture)), path);
    fromGame_ = false;
    // The frames must be placed before ShowView, which writes their positions into the status.
    frames_.PlaceForNewPicture(visibleOrigin);
    ShowView(LayerView::Normal);
}

void PortraitMaker::TakeFromGame(const Bitmap& halfBody, const std::string& containerPath,
                                 int entry) {
    fromGame_ = true;
    fromGameEntry_ = entry;
    // Hold takes its bitmap by value, so the caller's picture is copied and remains the caller's.
    // The frames are not moved here, and entry 3 is named as the path followed by " [ 3 ]".
    LoadPicture(Hold(halfBody), containerPath + " [ " + std::to_string(entry) + " ]");
    ShowView(LayerView::Normal);
}

void PortraitMaker::Restore() {
    if (!Loaded()) return;
    // Zoom, Crop and ImportPicture leave the kept picture alone, so this undoes them, mask
    // included. Paste replaces the kept picture, so a later Restore returns to the pasted one.
    // Frames stay where they are.
    LoadPicture(kept_, "");
    ShowView(LayerView::Normal);
}

// ---- Views ----

void PortraitMaker::ShowView(LayerView view) {
    // None is ignored, so the current view and its cache survive such a call.
    if (view == LayerView::None) return;
    view_ = view;
    // The cache is dropped even when the view is the same one, which is why the edits call
    // ShowView with the current view to make their result appear.
    working_.reset();
    ++viewChanges_;
    RefreshFramePositions();
    RefreshPictureSize(ViewWidth(), ViewHeight());
}

int PortraitMaker::ViewWidth() const {
    switch (view_) {
    case LayerView::Normal:
        // Layers can differ in size, for example after zooming just one of them, so the normal
        // view takes its extent from both.
        return ComposedBounds(background_->Colour(), foreground_->Colour()).width;
    case LayerView::Foreground:
        return foreground_->Width();
    case LayerView::Background:
        return background_->Width();
    case LayerView::Alpha:
        return alpha_->Width();
    case LayerView::None:
        break;
    }
    return 0;
}

int PortraitMaker::ViewHeight() const {
    switch (view_) {
    case LayerView::Normal:
        return ComposedBounds(background_->Colour(), foreground_->Colour()).height;
    case LayerView::Foreground:
        return foreground_->Height();
    case LayerView::Background:
        return background_->Height();
    case LayerView::Alpha:
        return alpha_->Height();
    case LayerView::None:
        break;
    }
    return 0;
}

Bitmap PortraitMaker::ViewRegion(const Rect& region) const {
    // With a cached full view the region is merely copied out of it; otherwise just the region is
    // composed, without building the whole view.
    if (working_) return CutRegion(*working_, region);
    switch (view_) {
    case LayerView::Normal:
        if (layersAsLoaded_) return foreground_->Region(region);
        return ComposeRegion(background_->Colour(), foreground_->Colour(), *alpha_, region);
    case LayerView::Foreground:
        // The foreground over the checker by the alpha layer: the checker shows through.
        return ComposeOverCheckerRegion(foreground_->Colour(), *alpha_, false, region);
    case LayerView::Background:
        // The background where the foreground is transparent, the checker where it covers it.
        return ComposeOverCheckerRegion(background_->Colour(), *alpha_, true, region);
    case LayerView::Alpha:
        return alpha_->PictureRegion(region);
    case LayerView::None:
        break;
    }
    return Bitmap();
}

const Bitmap& PortraitMaker::WorkingView() const {
    if (working_) return *working_;
    // The first case shares ownership with the foreground while pointing at its colour bitmap, so
    // nothing is copied and the pixels outlive a replaced foreground. A narrowed foreground is
    // excluded because its colour lacks the alpha bytes; ViewRegion restores them. For the alpha
    // view, the comma makes Alpha() fill its cache before alphaPicture_ is read.
    if (view_ == LayerView::Normal && layersAsLoaded_ && !foreground_->Narrowed())
        working_ = Picture(foreground_, &foreground_->Colour()); // the picture itself
    else if (view_ == LayerView::Alpha)
        working_ = (Alpha(), alphaPicture_);
    else
        working_ = Share(ViewRegion({0, 0, ViewWidth(), ViewHeight()}));
    return *working_;
}

void PortraitMaker::RefreshFramePositions() {
    status_.halfBodyPosition = PositionText(frames_.Position(FrameKind::HalfBody));
    status_.headPosition = PositionText(frames_.Position(FrameKind::Head));
}

void PortraitMaker::RefreshPictureSize(int width, int height) {
    status_.pictureSize = SizeText(width, height);
}

// ---- Editing ----

void PortraitMaker::Paste(Bitmap picture, const std::function<bool()>& confirmAlphaPaste) {
    if (!Loaded() || picture.Empty()) return;
    // One held object serves as both the layer and the kept picture below, so the pixels are
    // stored once.
    const Held pasted = Hold(std::move(picture));
    switch (view_) {
    case LayerView::Foreground:
        foreground_ = pasted;
        layersAsLoaded_ = false;
        ShowView(LayerView::Foreground);
        break;
    case LayerView::Background:
        background_ = pasted;
        layersAsLoaded_ = false;
        ShowView(LayerView::Background);
        break;
    case LayerView::Alpha:
        // A missing callback counts as a refusal, and the mask then stays unchanged.
        if (confirmAlphaPaste && confirmAlphaPaste()) {
            SetAlpha(nullptr);
            SetAlpha(Share(AlphaLayer::FromBrightnessOf(pasted->Colour())));
            layersAsLoaded_ = false;
            ShowView(LayerView::Alpha);
        }
        break;
    case LayerView::Normal:
        // The pasted picture becomes every layer and supplies the mask. SetLayersFrom also sets
        // layersAsLoaded_ from its format, so the flag is not cleared here as in the other cases.
        SetLayersFrom(pasted);
        ShowView(LayerView::Normal);
        break;
    case LayerView::None:
        return;
    }
    kept_ = pasted;
    // This runs after ShowView, so the status ends with the size of the pasted picture rather than
    // that of the view.
    RefreshPictureSize(kept_->Width(), kept_->Height());
}

int PortraitMaker::LockedZoomHeight(int width) const {
    // An empty view has no aspect to keep; returning 0 avoids a division by zero.
    if (ViewWidth() <= 0) return 0;
    // For a 360 × 512 view, width 100 gives 51200 / 360 = 142.2, so 142. The multiplication is
    // done in 64 bits before dividing, which keeps the precision and prevents an int overflow.
    return int(RoundHalfEven(std::int64_t(width) * ViewHeight(), ViewWidth()));
}

int PortraitMaker::LockedZoomWidth(int height) const {
    if (ViewHeight() <= 0) return 0;
    // The inverse of LockedZoomHeight up to rounding: for a 360 × 512 view, height 142 gives 51120
    // / 512 = 99.8, so 100.
    return int(RoundHalfEven(std::int64_t(height) * ViewWidth(), ViewHeight()));
}

ZoomResult PortraitMaker::Zoom(int width, int height) {
    // The size is judged before Loaded(), so a bad size is reported even when there is no picture
    // to zoom.
    if (width <= 0 || height <= 0) return ZoomResult::ZeroSize;
    if (!SizeWithin(width, height, pixelBudget_)) return ZoomResult::TooLarge;
    if (!Loaded()) return ZoomResult::Done;
    // The result has no alpha bytes of its own; transparency lives on in the separate mask, which
    // is scaled only in the alpha and normal views.
    auto zoomed = [&](const Held& layer) {
        // The colour resampled alone, as from the picture: the alpha bytes are not read.
        return Hold(CropScale(layer->Colour(), 0, 0, layer->Width(), layer->Height(), width, height,
                              PixelFormat::Bgr24));
    };
    switch (view_) {
    case LayerView::Foreground:
        foreground_ = zoomed(foreground_);
        break;
    case LayerView::Background:
        background_ = zoomed(background_);
        break;
    case LayerView::Alpha:
        SetAlpha(Share(alpha_->Scaled(width, height)));
        break;
    case LayerView::Normal: {
        const Held foreground = zoomed(foreground_);
        // A shared picture is resampled once and stays shared. The comparison needs the old
        // foreground, so foreground_ is assigned on the line after.
        background_ = background_ == foreground_ ? foreground : zoomed(background_);
        foreground_ = foreground;
        SetAlpha(Share(alpha_->Scaled(width, height)));
        break;
    }
    case LayerView::None:
        break;
    }
    layersAsLoaded_ = false;
    ShowView(view_);
    return ZoomResult::Done;
}

void PortraitMaker::Crop() {
    if (!Loaded()) return;
    static constexpr std::uint8_t transparentWhite[4] = {255, 255, 255, 0};
    const Rect rect = frames_.HalfBody();
    // The half-body frame may reach past the layer after a drag; the pixels there become white
    // with alpha 0.
    const Held foreground = Hold(CutRect(*foreground_, rect, transparentWhite));
    // As in Zoom, one shared picture is cut once, and the test has to come before foreground_ is
    // replaced.
    background_ = background_ == foreground_ ? foreground
                                             : Hold(CutRect(*background_, rect, transparentWhite));
    foreground_ = foreground;
    SetAlpha(Share(alpha_->Cut(rect)));
    layersAsLoaded_ = false;
    // The layers are cut at the frame's old place, so the frames move to the new origin only now,
    // and before ShowView reports their positions.
    frames_.CropToHalfBody();
    ShowView(view_);
}

bool PortraitMaker::ImportAsksAboutAlpha(const Bitmap& picture) const {
    // The question matters only where an import could replace the mask by the picture's own alpha:
    // in the foreground view, with a format that has an alpha byte.
    return view_ == LayerView::Foreground && picture.Format() == PixelFormat::Bgra32;
}

void PortraitMaker::ImportPicture(Bitmap picture, bool replaceAlpha) {
    switch (view_) {
    case LayerView::Foreground:
        // The foreground is brought to the size of the kept picture, whereas an imported
        // background keeps its own size.
        picture.SetSize(kept_->Width(), kept_->Height());
        // The alpha has to be read after the resize, so that the mask matches the layer, and
        // before the next statement moves the picture away.
        if (replaceAlpha) SetAlpha(Share(AlphaLayer::FromAlphaOf(picture)));
        foreground_ = Hold(std::move(picture));
        break;
    case LayerView::Background:
        background_ = Hold(std::move(picture));
        break;
    case LayerView::Alpha:
        picture.SetSize(kept_->Width(), kept_->Height());
        SetAlpha(Share(AlphaLayer::FromBrightnessOf(picture)));
        break;
    case LayerView::Normal:
    case LayerView::None:
        // The normal view names no single layer to replace, so nothing changes and the view is not
        // refreshed.
        return;
    }
    layersAsLoaded_ = false;
    ShowView(view_);
}

PictureResult PortraitMaker::ImportFile(const std::string& path,
                                        const std::function<bool()>& confirmReplaceAlpha,
                                        const PictureOptions& options) {
    // The file's own pixel format is kept, unlike in OpenFile, because ImportAsksAboutAlpha
    // decides by it.
    PictureResult read = LoadImageFile(path, ReadFormat::AsStored, options);
    if (!read.Ok()) return read;
    // The order of the tests means the user is asked only when the answer matters, and no callback
    // means the mask is kept.
    const bool replaceAlpha =
        ImportAsksAboutAlpha(read.Picture) && confirmReplaceAlpha && confirmReplaceAlpha();
    ImportPicture(std::move(read.Picture), replaceAlpha);
    return PictureResult{};
}

// ---- Frames ----

RepaintArea PortraitMaker::SetHeadSide(int side) {
    // The old bounds must be taken before the change: the caller has to repaint both where the
    // frame was and where it is now.
    const Rect before = frames_.Bounds(FrameKind::Head);
    frames_.SetHeadSide(side);
    status_.headPosition = PositionText(frames_.Position(FrameKind::Head));
    return {before, frames_.Bounds(FrameKind::Head)};
}

RepaintArea PortraitMaker::MoveFrame(FrameKind frame, Point position) {
    // The status text is left alone here; DragTo updates it for the frame it moves.
    const Rect before = frames_.Bounds(frame);
    frames_.MoveTo(frame, position);
    return {before, frames_.Bounds(frame)};
}

void PortraitMaker::BeginDrag(FrameKind frame, Point pointer) {
    if (frame == FrameKind::None) return;
    dragged_ = frame;
    // The frame's position is stored with the pointer's, so DragTo computes from the start of the
    // drag rather than from the last step, and no error builds up.
    drag_.Begin(pointer, frames_.Position(frame));
}

RepaintArea PortraitMaker::DragTo(Point pointer) {
    if (!drag_.active) return {};
    // A drag may carry a frame beyond the view; only arrow steps are held inside it.
    const RepaintArea dirty = MoveFrame(dragged_, drag_.PositionFor(pointer));
    if (dragged_ == FrameKind::HalfBody)
        status_.halfBodyPosition = PositionText(frames_.Position(FrameKind::HalfBody));
    else
        status_.headPosition = PositionText(frames_.Position(FrameKind::Head));
    return dirty;
}

RepaintArea PortraitMaker::PressKey(std::optional<ArrowKey> arrow, bool ctrl) {
    // Other keys move nothing: they rewrite both position texts and ask for no repaint.
    if (!arrow) {
        RefreshFramePositions();
        return {};
    }
    const FrameKind frame = ctrl ? FrameKind::HalfBody : FrameKind::Head;
    const Rect before = frames_.Bounds(frame);
    // StepInside moves the frame itself when it returns true, so the bounds taken above are the
    // old ones. Ctrl selects which frame and which text is changed.
    if (frames_.StepInside(frame, *arrow, ViewWidth(), ViewHeight())) {
        (ctrl ? status_.halfBodyPosition : status_.headPosition) =
            PositionText(frames_.Position(frame));
        return {before, frames_.Bounds(frame)};
    }
    // A blocked head step still rewrites both position texts, while a blocked half-body step
    // leaves them as they are.
    if (frame == FrameKind::Head) RefreshFramePositions();
    return {};
}

// ---- Generating ----

PortraitImages PortraitMaker::Generate() const {
    return GeneratePortraits(background_->Colour(), foreground_->Colour(), *alpha_, frames_);
}

SaveResult PortraitMaker::SaveAllTypes(const std::string& chosenPath, const std::string& extension,
                                       const std::function<bool()>& confirmOverwrite,
                                       const PictureOptions& options) const {
    SaveResult result;
    const auto names = AllTypesFileNames(chosenPath, extension);
    bool anyExists = false;
    for (const std::string& name : names)
        anyExists = anyExists || PathExists(name);
    // One question covers the whole set, and it is asked before any portrait is generated or
    // written. Without a callback, an existing file means the save is declined.
    if (anyExists && !(confirmOverwrite && confirmOverwrite())) {
        result.declined = true;
        return result;
    }
    const PortraitImages images = Generate();
    // Names and images are paired by index, so this order has to match that of AllTypesFileNames,
    // and a further name would need a further image here.
    const Bitmap* inOrder[4] = {&images.halfBody, &images.mediumHead, &images.microHead,
                                &images.smallHead};
    // A failed file is recorded and the rest are still written, so the result can name several
    // failures.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!SaveImageFile(names[i], *inOrder[i], options)) result.failedFiles.push_back(names[i]);
    return result;
}

SaveResult PortraitMaker::SaveHalfBody(const std::string& chosenPath, const std::string& extension,
                                       const std::function<bool()>& confirmOverwrite,
                                       const PictureOptions& options) const {
    SaveResult result;
    const std::string name = HalfBodyFileName(chosenPath, extension);
    if (PathExists(name) && !(confirmOverwrite && confirmOverwrite())) {
        result.declined = true;
        return result;
    }
    // Only the half-body portrait is generated, and only once the overwrite question is settled.
    const Bitmap halfBody =
        GenerateHalfBody(background_->Colour(), foreground_->Colour(), *alpha_, frames_);
    if (!SaveImageFile(name, halfBody, options)) result.failedFiles.push_back(name);
    return result;
}

} // namespace visagist::maker
