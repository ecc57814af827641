#include "platform/controls/PopupPlacement.h"

#include "platform/controls/Forms.h"

#include <map>

namespace {
// Holds each pop-up's control rectangle and forgets it when the pop-up goes
// (every pop-up it holds a rectangle for tells it).
class TPopupAnchors : public TComponent {
    KAL_CLASS(TPopupAnchors, TComponent)
public:
    TPopupAnchors() : TComponent(nullptr) {}
    void Set(TCustomForm* popup, const TRect& anchor) {
        if (anchor.IsEmpty()) {
            if (FAnchors.erase(popup)) RemoveFreeNotification(popup);
            return;
        }
        if (!FAnchors.count(popup)) FreeNotification(popup);
        FAnchors[popup] = anchor;
    }
    TRect Of(const TCustomForm* popup) const {
        const auto it = FAnchors.find(popup);
        return it == FAnchors.end() ? TRect() : it->second;
    }

protected:
    void Notification(TComponent* component, TOperation operation) override {
        TComponent::Notification(component, operation);
        if (operation == opRemove) FAnchors.erase(component);
    }

private:
    std::map<const TComponent*, TRect> FAnchors;
};

TPopupAnchors& Anchors() {
    // Never freed: pop-ups may still go while the program ends.
    static auto* anchors = new TPopupAnchors;
    return *anchors;
}
}  // namespace

void SetPopupAnchor(TCustomForm* popup, const TRect& anchor) {
    if (popup) Anchors().Set(popup, anchor);
}

TRect PopupAnchorOf(const TCustomForm* popup) { return Anchors().Of(popup); }

int PopupFlipStrip(const TRect& anchor, const TRect& asked) {
    if (anchor.IsEmpty() || asked.IsEmpty()) return 0;
    // Right under the control (touching it, or on its last row) and level
    // with it sideways.
    const bool under = asked.Top >= anchor.Bottom - 1 && asked.Top <= anchor.Bottom && asked.Top > anchor.Top;
    const bool level = asked.Left < anchor.Right && asked.Right > anchor.Left;
    return under && level ? asked.Top + 1 - anchor.Top : 0;
}
