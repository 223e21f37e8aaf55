// The portrait maker's placing of its frames on a face found in the picture.
#include "maker/FacePlacement.h"
#include "maker/PortraitMaker.h"

namespace visagist::maker {

FaceOutcome PortraitMaker::PlaceOnFace(std::optional<int> index, const FaceFinder& find) {
    FaceOutcome outcome;
    if (!Loaded()) return outcome;
    const bool continuing =
        view_ == LayerView::Normal && !faces_.empty() && facesPlacedOnView_ == viewChanges_;
    if (!continuing) {
        faces_.clear();
        faceIndex_ = -1;
        facesPlacedOnView_ = 0;
        if (view_ != LayerView::Normal) ShowView(LayerView::Normal);
        // The search reads the colour of the whole view: the picture's own when the view is the
        // picture as loaded; else a whole view made for it, which goes after it (the window does
        // not need one).
        const bool viewMade = working_ != nullptr;
        const Bitmap& seen = ShowsKeptCopy() ? kept_->Colour() : WorkingView();
        FaceSearch search = find ? find(seen) : DetectFaces(seen);
        if (!viewMade) working_.reset();
        if (!search.Ok()) {
            outcome.failure = search.failure;
            return outcome;
        }
        faces_ = std::move(search.faces);
        facesOfKept_ = layersAsLoaded_ && foreground_ == kept_;
    }
    outcome.found = int(faces_.size());
    if (faces_.empty()) return outcome;
    const int chosen = index ? *index : (faceIndex_ + 1) % outcome.found;
    if (chosen < 0 || chosen >= outcome.found) return outcome;

    // Zoomed from the picture as loaded, not from an earlier placing's zoom.
    if (facesOfKept_ && !ShowsKeptCopy()) Restore();
    const int width = ViewWidth(), height = ViewHeight();
    const FacePlacement placed = PlaceFramesOnFace(faces_[std::size_t(chosen)], width, height,
                                                   frames_.HeadSide(), pixelBudget_);
    if (placed.pictureWidth != width || placed.pictureHeight != height) {
        if (Zoom(placed.pictureWidth, placed.pictureHeight) != ZoomResult::Done) return outcome;
        if (!facesOfKept_) {
            // The faces follow the zoomed picture.
            const double scaleX = double(placed.pictureWidth) / width;
            const double scaleY = double(placed.pictureHeight) / height;
            for (Rect& face : faces_)
                face = {int(face.x * scaleX), int(face.y * scaleY), int(face.width * scaleX),
                        int(face.height * scaleY)};
        }
    }
    frames_.MoveTo(FrameKind::HalfBody, placed.halfBody);
    frames_.MoveTo(FrameKind::Head, placed.head);
    RefreshFramePositions();
    faceIndex_ = chosen;
    facesPlacedOnView_ = viewChanges_;
    outcome.placed = chosen;
    return outcome;
}

} // namespace visagist::maker
