import QtQuick
import Parlora

// The root view's layer for feedback: the toast card, the snackbar, the popover and the modal
// loader, all driven by the application's OverlayFeedback.
Item {
    id: overlay

    property OverlayFeedback feedback: OverlayFeedback

    ToastCard {
        feedback: overlay.feedback
        area: overlay
    }

    FeedbackSnackBar {
        feedback: overlay.feedback
        area: overlay
    }

    FeedbackPopover {
        feedback: overlay.feedback
        area: overlay
    }

    ScreenLoaderDialog {
        feedback: overlay.feedback
    }
}
