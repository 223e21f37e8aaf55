// The portrait maker without its window: the pictures it holds, the layer view, the frames and
// every editing rule. The window shows the working view unscaled with the frames over it, asking
// ViewRegion for the part in sight, and calls one member per command.
//
// Pictures: the working view (what is shown), the kept copy (the picture as loaded: the source of
// restore and the size reference of imports), and the foreground, background and alpha layers.
// The alpha layer is grey, the foreground's opacity over the background, held at one byte a
// pixel. Layers that are equal share one picture until one of them changes. The working view is
// made from the layers only where it is looked at: a large picture costs its layers and no whole
// composite beside them.
//
// Moving a frame never touches a picture, and the members that move frames return the area
// (picture coordinates) whose frame outlines changed, so the window repaints only that.
#pragma once

#include "imaging/Bitmap.h"
#include "imaging/ImageFiles.h"
#include "maker/AlphaLayer.h"
#include "maker/FaceDetector.h"
#include "maker/LayerPicture.h"
#include "maker/MakerFrames.h"
#include "maker/PortraitOutput.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace visagist::maker {

// Which picture the working view shows. None only before the first picture is loaded.
enum class LayerView { None = 0, Foreground = 1, Background = 2, Alpha = 3, Normal = 4 };

// Status panels 1 to 3: picture size "W X H", half-body and head frame positions "x,y".
struct MakerStatus {
    std::string pictureSize;
    std::string halfBodyPosition = "0,0";
    std::string headPosition = "0,0";
};

enum class ZoomResult {
    Done,
    ZeroSize, // a width or height of 0
    TooLarge, // beyond Bitmap::MaxEdge or the pixel budget
};

// What a frame change needs redrawn: the frame's outline where it was and where it is now
// (the head frame's with the small-head frame inside it), in picture coordinates.
struct RepaintArea {
    Rect before;
    Rect after;
    bool Empty() const { return before.Empty() && after.Empty(); }
};

// The outcome of a save command.
struct [[nodiscard]] SaveResult {
    bool declined = false;                // the overwrite question was answered No
    std::vector<std::string> failedFiles; // files that could not be written, in writing order
};

// What placing the frames on a face did.
struct [[nodiscard]] FaceOutcome {
    FaceFailure failure = FaceFailure::None;
    int found = 0;   // faces in the picture
    int placed = -1; // the face the frames are on now, 0 the largest; −1 when they did not move
};
// The face search: faces of a picture, largest first.
using FaceFinder = std::function<FaceSearch(const Bitmap&)>;

class PortraitMaker {
public:
    // headSide: the size slider's stored position (clamped to 60..360).
    explicit PortraitMaker(int headSide = DefaultHeadSide);

    bool Loaded() const { return view_ != LayerView::None; }
    // The whole working view, made on the first call after each change of the view and kept
    // until the next change; the window asks for parts of it instead.
    const Bitmap& WorkingView() const;
    // The working view's size, without making it.
    int ViewWidth() const;
    int ViewHeight() const;
    // The part of the working view inside region (picture coordinates), clipped to the view:
    // the same bytes as that part of WorkingView(), made for that part only.
    Bitmap ViewRegion(const Rect& region) const;
    // The pictures as they were given; one held without its alpha bytes (a photo's) is made on
    // the first call and kept while it is held.
    const Bitmap& KeptCopy() const { return kept_->Picture(); }
    const Bitmap& Foreground() const { return foreground_->Picture(); }
    const Bitmap& Background() const { return background_->Picture(); }
    // The alpha layer as a grey picture, made on the first call after each change of the layer.
    const Bitmap& Alpha() const;
    const AlphaLayer& AlphaLevels() const { return *alpha_; }
    const std::string& SourceName() const { return sourceName_; }
    bool FromGame() const { return fromGame_; }
    LayerView View() const { return view_; }
    const MakerFrames& Frames() const { return frames_; }
    const MakerStatus& Status() const { return status_; }
    // The largest picture a zoom may make (width × height); the readers' budget by default.
    void SetPixelBudget(std::uint64_t pixels) { pixelBudget_ = pixels; }

    // ---- Loading ----

    // Reads a picture file and opens it (OpenPicture). A file that gives no picture changes
    // nothing; the result says why.
    PictureResult OpenFile(const std::string& path, Point visibleOrigin,
                           const PictureOptions& options = {});
    // Opens a picture read from path: widened to 360 and heightened to 512 when smaller (white
    // added), loaded as the source path, not from the game, frames placed for a new picture at
    // the visible part's origin, normal view.
    void OpenPicture(Bitmap picture, const std::string& path, Point visibleOrigin);
    // The main window's half-body texture of an entry: loaded with the source name
    // "resFilePath [ entry ]", from the game, frames where they are, normal view. The entry
    // is kept to name saved files when the main window has no row selected.
    void TakeFromGame(const Bitmap& halfBody, const std::string& containerPath, int entry);
    // Every layer and the working view become the kept copy again; frames stay; normal view.
    void Restore();
    int FromGameEntry() const { return fromGameEntry_; }

    // ---- Views ----

    // Rebuilds the working view from the layers: the composite (Normal), the foreground or the
    // background over the checker canvas, or the alpha layer; refreshes status panels 1 to 3.
    void ShowView(LayerView view);

    // ---- Editing ----

    // Puts a clipboard picture into the current layer (Normal: into all of them). In the alpha
    // view, confirmAlphaPaste is asked first; No keeps the alpha layer. In every case the
    // picture becomes the kept copy and status panel 1 shows its size.
    void Paste(Bitmap picture, const std::function<bool()>& confirmAlphaPaste);

    // The other zoom field while the aspect lock is on: Round(typed × other / typedSide) for
    // the working view's sides, the product taken in integers.
    int LockedZoomWidth(int height) const;
    int LockedZoomHeight(int width) const;
    // Resamples the current layer (Normal: all three) to width × height (colour only) and
    // rebuilds the view. The kept copy is never zoomed. Refused sizes change nothing.
    ZoomResult Zoom(int width, int height);

    // Cuts every layer to the half-body frame (parts beyond a layer's edge: transparent white
    // in the foreground and background, 0 in the alpha layer, so the cut generates the same
    // images as before it); the half-body frame moves to (0, 0), the head frame stays over the
    // same content; the current view is rebuilt. The kept copy is not cut.
    void Crop();

    // Whether the current view has a layer of its own to import into: the foreground, background
    // and alpha views do; the normal view (all layers at once) does not.
    bool ImportAvailable() const {
        return view_ == LayerView::Foreground || view_ == LayerView::Background ||
               view_ == LayerView::Alpha;
    }
    // Whether importing this picture into the current layer asks to replace the alpha layer
    // too: in the foreground view, for a picture with alpha (Bgra32).
    bool ImportAsksAboutAlpha(const Bitmap& picture) const;
    // Puts a picture read from a file into the current layer (views 1 to 3): the foreground
    // and alpha cut or padded to the kept copy's size, the alpha from the picture's brightness,
    // the background at its own size. replaceAlpha: the foreground's alpha also becomes the
    // alpha layer. Rebuilds the view.
    void ImportPicture(Bitmap picture, bool replaceAlpha);
    // Reads the file (BMP below 32 bits stays without alpha) and imports it, asking
    // confirmReplaceAlpha when ImportAsksAboutAlpha. A file that gives no picture changes
    // nothing; the result says why.
    PictureResult ImportFile(const std::string& path,
                             const std::function<bool()>& confirmReplaceAlpha,
                             const PictureOptions& options = {});

    // ---- Frames ----

    // The size slider moved: the head frame grows or shrinks about its centre; status panel 3
    // follows it.
    RepaintArea SetHeadSide(int side);
    // Which frame a press at this picture position belongs to.
    FrameKind HitTest(Point position) const { return frames_.HitTest(position); }
    // A left-button drag of a frame: pointer positions in screen coordinates. Each move updates
    // the frame's status panel. No bound applies.
    void BeginDrag(FrameKind frame, Point pointer);
    RepaintArea DragTo(Point pointer);
    void EndDrag() { drag_.End(); }
    bool Dragging() const { return drag_.active; }
    // A key pressed in the window: an arrow key moves the half-body frame (with Ctrl) or the
    // head frame one pixel while it stays inside the working view; the moved frame's status
    // panel follows it. A blocked head-frame move, and any other key (no arrow), refresh status
    // panels 2 and 3; a blocked half-body move does nothing. Nothing to repaint when nothing
    // moved.
    RepaintArea PressKey(std::optional<ArrowKey> arrow, bool ctrl);

    // ---- Faces ----

    // Finds the faces in the composite (the normal view is shown first) and places the frames
    // on one of them (PlaceFramesOnFace): face `index`, 0 the largest, or without an index the
    // face after the one placed last, the largest after any other change. The layers are zoomed
    // so that the head frame holds the head; while they are still the picture as loaded, every
    // placing zooms from the kept copy, so going from face to face does not resample twice. No
    // face, or an index beyond the faces found, changes nothing.
    FaceOutcome PlaceOnFace(std::optional<int> index = std::nullopt,
                            const FaceFinder& find = DetectFaces);

    // ---- Generating ----

    // The four images from the composite of the layers, whatever the view.
    PortraitImages Generate() const;
    // Writes the four images as AllTypesFileNames(chosenPath, extension), in that order. When
    // any of them exists, confirmOverwrite is asked once; No writes nothing. A file that cannot
    // be written does not stop the others.
    SaveResult SaveAllTypes(const std::string& chosenPath, const std::string& extension,
                            const std::function<bool()>& confirmOverwrite,
                            const PictureOptions& options = {}) const;
    // Writes the half-body image as HalfBodyFileName(chosenPath, extension), asking
    // confirmOverwrite first when that file exists.
    SaveResult SaveHalfBody(const std::string& chosenPath, const std::string& extension,
                            const std::function<bool()>& confirmOverwrite,
                            const PictureOptions& options = {}) const;

private:
    using Picture = std::shared_ptr<const Bitmap>;
    using Held = std::shared_ptr<const LayerPicture>;
    using Mask = std::shared_ptr<const AlphaLayer>;
    static Picture Share(Bitmap picture);
    static Held Hold(Bitmap picture);
    static Mask Share(AlphaLayer mask);

    // The common part of every load: all layers and the view from the picture.
    void LoadPicture(Held picture, const std::string& sourceName);
    void SetLayersFrom(const Held& picture);
    void RefreshFramePositions();
    void RefreshPictureSize(int width, int height);
    RepaintArea MoveFrame(FrameKind frame, Point position);
    void SetAlpha(Mask alpha);
    // Whether the working view is the kept copy itself: the normal view of the layers as loaded.
    bool ShowsKeptCopy() const {
        return view_ == LayerView::Normal && layersAsLoaded_ && foreground_ == kept_;
    }

    Held kept_, foreground_, background_;
    Mask alpha_;
    // Made on demand by WorkingView() and Alpha(); dropped when the view or the layer changes.
    mutable Picture working_, alphaPicture_;
    // Counts the changes of the working view.
    std::uint64_t viewChanges_ = 0;
    // Foreground and background are one Bgra32 picture and the alpha layer is its own alpha: the
    // composite is that picture, and the normal view shows it instead of composing.
    bool layersAsLoaded_ = false;
    std::string sourceName_;
    int fromGameEntry_ = 0;
    bool fromGame_ = false;
    LayerView view_ = LayerView::None;
    MakerFrames frames_;
    FrameDrag drag_;
    FrameKind dragged_ = FrameKind::None;
    MakerStatus status_;
    std::uint64_t pixelBudget_ = DefaultMaxPixels;
    // The faces of the last search: in the kept copy's coordinates when facesOfKept_, else in
    // the working view's; valid while the working view is the one the last placing left.
    std::vector<Rect> faces_;
    int faceIndex_ = -1;
    bool facesOfKept_ = false;
    // The view change the last placing left; none when 0.
    std::uint64_t facesPlacedOnView_ = 0;
};

} // namespace visagist::maker
