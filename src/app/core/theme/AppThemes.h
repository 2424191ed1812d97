/*
 * Holds the colours, sizes and animation times of the user interface as constant members and
 * publishes them to QML as properties of the same names. The values are set by the member
 * initializers when the object is made and cannot change afterwards, so bindings need no change
 * signal. Base colours come first and many later colours are copied from them: an edit to a base
 * colour reaches its copies, while a colour written out in numbers stays as it is. A new value
 * needs both a member and its property line.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>

#include "core/Export.h"

// The light theme, the only one the application shows. Main.qml puts the colour scheme on the
// Material style; controls read the rest from here (QML singleton `AppThemes`).
class PARLORA_APP_EXPORT AppThemes final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // Colour scheme.
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    // The recurring colours of the controls.
    Q_PROPERTY(QColor accent MEMBER accent CONSTANT)
    Q_PROPERTY(QColor text MEMBER text CONSTANT)
    Q_PROPERTY(QColor grey MEMBER grey CONSTANT)
    Q_PROPERTY(QColor errorRed MEMBER errorRed CONSTANT)
    Q_PROPERTY(QColor white MEMBER white CONSTANT)
    // Page and app bar.
    Q_PROPERTY(QColor pageBackground MEMBER pageBackground CONSTANT)
    Q_PROPERTY(QColor appBarBackground MEMBER appBarBackground CONSTANT)
    Q_PROPERTY(QColor appBarIcon MEMBER appBarIcon CONSTANT)
    Q_PROPERTY(QColor appBarTitle MEMBER appBarTitle CONSTANT)
    Q_PROPERTY(int appBarTitleSize MEMBER appBarTitleSize CONSTANT)
    Q_PROPERTY(int appBarTitleWeight MEMBER appBarTitleWeight CONSTANT)
    // Raised buttons (flatButtonStyle) and plain buttons.
    Q_PROPERTY(QColor raisedButtonText MEMBER raisedButtonText CONSTANT)
    Q_PROPERTY(QColor raisedButtonBackground MEMBER raisedButtonBackground CONSTANT)
    Q_PROPERTY(int raisedButtonRadius MEMBER raisedButtonRadius CONSTANT)
    Q_PROPERTY(QColor plainButtonText MEMBER plainButtonText CONSTANT)
    Q_PROPERTY(int plainButtonRadius MEMBER plainButtonRadius CONSTANT)
    // Tab bar.
    Q_PROPERTY(QColor tabLabel MEMBER tabLabel CONSTANT)
    // Text inputs.
    Q_PROPERTY(QColor inputFill MEMBER inputFill CONSTANT)
    Q_PROPERTY(int inputRadius MEMBER inputRadius CONSTANT)
    Q_PROPERTY(QColor inputBorder MEMBER inputBorder CONSTANT)
    Q_PROPERTY(QColor inputBorderFocused MEMBER inputBorderFocused CONSTANT)
    Q_PROPERTY(QColor inputBorderError MEMBER inputBorderError CONSTANT)
    // Check boxes, radio buttons and switches.
    Q_PROPERTY(QColor checkFill MEMBER checkFill CONSTANT)
    Q_PROPERTY(QColor checkMark MEMBER checkMark CONSTANT)
    Q_PROPERTY(QColor selectedControl MEMBER selectedControl CONSTANT)
    // Common controls: avatar, badges, clickable boxes, buttons, inputs, menus, image viewer.
    Q_PROPERTY(QColor black MEMBER black CONSTANT)
    Q_PROPERTY(QColor onlineDot MEMBER onlineDot CONSTANT)
    Q_PROPERTY(QColor blueGrey MEMBER blueGrey CONSTANT)
    Q_PROPERTY(QColor lightBorder MEMBER lightBorder CONSTANT)
    Q_PROPERTY(QColor closeButton MEMBER closeButton CONSTANT)
    Q_PROPERTY(QColor darkButton MEMBER darkButton CONSTANT)
    Q_PROPERTY(QColor menuBackground MEMBER menuBackground CONSTANT)
    Q_PROPERTY(QColor viewerBackdrop MEMBER viewerBackdrop CONSTANT)
    Q_PROPERTY(int controlRadius MEMBER controlRadius CONSTANT)
    Q_PROPERTY(int badgeRadius MEMBER badgeRadius CONSTANT)
    Q_PROPERTY(int badgeFontSize MEMBER badgeFontSize CONSTANT)
    Q_PROPERTY(int outlinedBadgeFontSize MEMBER outlinedBadgeFontSize CONSTANT)
    Q_PROPERTY(int captionFontSize MEMBER captionFontSize CONSTANT)
    Q_PROPERTY(int smallFontSize MEMBER smallFontSize CONSTANT)
    Q_PROPERTY(int bodyFontSize MEMBER bodyFontSize CONSTANT)
    Q_PROPERTY(int onlineDotSize MEMBER onlineDotSize CONSTANT)
    Q_PROPERTY(int hairline MEMBER hairline CONSTANT)
    Q_PROPERTY(int thinBorder MEMBER thinBorder CONSTANT)
    Q_PROPERTY(int menuPadding MEMBER menuPadding CONSTANT)
    Q_PROPERTY(int inputPadding MEMBER inputPadding CONSTANT)
    Q_PROPERTY(int viewerMargin MEMBER viewerMargin CONSTANT)
    Q_PROPERTY(int viewerButtonWidth MEMBER viewerButtonWidth CONSTANT)
    Q_PROPERTY(int viewerButtonHeight MEMBER viewerButtonHeight CONSTANT)
    Q_PROPERTY(int viewerButtonPadding MEMBER viewerButtonPadding CONSTANT)
    Q_PROPERTY(int viewerIconSize MEMBER viewerIconSize CONSTANT)
    Q_PROPERTY(int springBackMs MEMBER springBackMs CONSTANT)
    // Conversation pane: message bubbles, notes, pills and the composer.
    Q_PROPERTY(QColor bubbleOperator MEMBER bubbleOperator CONSTANT)
    Q_PROPERTY(QColor bubbleVisitor MEMBER bubbleVisitor CONSTANT)
    Q_PROPERTY(QColor bubbleNotice MEMBER bubbleNotice CONSTANT)
    Q_PROPERTY(QColor readTick MEMBER readTick CONSTANT)
    Q_PROPERTY(QColor messageArea MEMBER messageArea CONSTANT)
    Q_PROPERTY(QColor datePill MEMBER datePill CONSTANT)
    Q_PROPERTY(QColor composerButton MEMBER composerButton CONSTANT)
    Q_PROPERTY(QColor composerButtonActive MEMBER composerButtonActive CONSTANT)
    Q_PROPERTY(QColor divider MEMBER divider CONSTANT)
    Q_PROPERTY(int messageTextSize MEMBER messageTextSize CONSTANT)
    Q_PROPERTY(int messageSmallSize MEMBER messageSmallSize CONSTANT)
    Q_PROPERTY(int messageInfoSize MEMBER messageInfoSize CONSTANT)
    Q_PROPERTY(int messageTypingSize MEMBER messageTypingSize CONSTANT)
    Q_PROPERTY(int quitButtonSize MEMBER quitButtonSize CONSTANT)
    Q_PROPERTY(int bubbleRadius MEMBER bubbleRadius CONSTANT)
    Q_PROPERTY(int bubblePadding MEMBER bubblePadding CONSTANT)
    Q_PROPERTY(int runGap MEMBER runGap CONSTANT)
    Q_PROPERTY(int messageGap MEMBER messageGap CONSTANT)
    Q_PROPERTY(int messageAvatarRadius MEMBER messageAvatarRadius CONSTANT)
    Q_PROPERTY(int noteAvatarRadius MEMBER noteAvatarRadius CONSTANT)
    Q_PROPERTY(int composerButtonSize MEMBER composerButtonSize CONSTANT)
    Q_PROPERTY(int attachmentStripHeight MEMBER attachmentStripHeight CONSTANT)
    Q_PROPERTY(int attachmentThumb MEMBER attachmentThumb CONSTANT)
    Q_PROPERTY(int fileIconWidth MEMBER fileIconWidth CONSTANT)
    Q_PROPERTY(int fileIconHeight MEMBER fileIconHeight CONSTANT)
    Q_PROPERTY(int ratingImageHeight MEMBER ratingImageHeight CONSTANT)
    Q_PROPERTY(int emailDialogWidth MEMBER emailDialogWidth CONSTANT)
    Q_PROPERTY(int sendTypeCardWidth MEMBER sendTypeCardWidth CONSTANT)
    Q_PROPERTY(int sendTypeCardHeight MEMBER sendTypeCardHeight CONSTANT)

    // Workspace: home shell, sidebar, chat list.
    Q_PROPERTY(QColor sidebarBackground MEMBER sidebarBackground CONSTANT)
    Q_PROPERTY(QColor sidebarText MEMBER sidebarText CONSTANT)
    Q_PROPERTY(QColor sidebarTextDim MEMBER sidebarTextDim CONSTANT)
    Q_PROPERTY(QColor sidebarActiveBackground MEMBER sidebarActiveBackground CONSTANT)
    Q_PROPERTY(QColor sidebarLightBadge MEMBER sidebarLightBadge CONSTANT)
    Q_PROPERTY(QColor rowUnread MEMBER rowUnread CONSTANT)
    Q_PROPERTY(QColor rowHover MEMBER rowHover CONSTANT)
    Q_PROPERTY(QColor messagesBadge MEMBER messagesBadge CONSTANT)
    Q_PROPERTY(QColor noChatsText MEMBER noChatsText CONSTANT)
    Q_PROPERTY(QColor presenceDot MEMBER presenceDot CONSTANT)
    Q_PROPERTY(QColor dividerColor MEMBER dividerColor CONSTANT)
    Q_PROPERTY(QColor pillBackground MEMBER pillBackground CONSTANT)
    Q_PROPERTY(int presenceBorder MEMBER presenceBorder CONSTANT)
    Q_PROPERTY(int dividerWidth MEMBER dividerWidth CONSTANT)
    Q_PROPERTY(int workspaceCaptionSize MEMBER workspaceCaptionSize CONSTANT)
    Q_PROPERTY(int workspaceSmallSize MEMBER workspaceSmallSize CONSTANT)
    Q_PROPERTY(int workspaceBodySize MEMBER workspaceBodySize CONSTANT)
    Q_PROPERTY(int sidebarOpenWidth MEMBER sidebarOpenWidth CONSTANT)
    Q_PROPERTY(int sidebarClosedWidth MEMBER sidebarClosedWidth CONSTANT)
    Q_PROPERTY(int sidebarPadding MEMBER sidebarPadding CONSTANT)
    Q_PROPERTY(int sidebarLogoWidth MEMBER sidebarLogoWidth CONSTANT)
    Q_PROPERTY(int menuEntryHeight MEMBER menuEntryHeight CONSTANT)
    Q_PROPERTY(int menuIconSize MEMBER menuIconSize CONSTANT)
    Q_PROPERTY(int counterDotSize MEMBER counterDotSize CONSTANT)
    Q_PROPERTY(int operatorRowHeight MEMBER operatorRowHeight CONSTANT)
    Q_PROPERTY(int sidebarOperatorAvatarRadius MEMBER sidebarOperatorAvatarRadius CONSTANT)
    Q_PROPERTY(int ownAvatarRadius MEMBER ownAvatarRadius CONSTANT)
    Q_PROPERTY(int ownMenuWidth MEMBER ownMenuWidth CONSTANT)
    Q_PROPERTY(int messageMenuWidth MEMBER messageMenuWidth CONSTANT)
    Q_PROPERTY(int statusMarkSize MEMBER statusMarkSize CONSTANT)
    Q_PROPERTY(int fadeInMs MEMBER fadeInMs CONSTANT)
    Q_PROPERTY(int placeholderFontSize MEMBER placeholderFontSize CONSTANT)
    Q_PROPERTY(int workspaceMargin MEMBER workspaceMargin CONSTANT)
    Q_PROPERTY(int tabBadgeGap MEMBER tabBadgeGap CONSTANT)
    Q_PROPERTY(int chatListWideWidth MEMBER chatListWideWidth CONSTANT)
    Q_PROPERTY(int chatTableRadius MEMBER chatTableRadius CONSTANT)
    Q_PROPERTY(int chatTableHeaderHeight MEMBER chatTableHeaderHeight CONSTANT)
    Q_PROPERTY(int chatRowHeight MEMBER chatRowHeight CONSTANT)
    Q_PROPERTY(int chatRowPadding MEMBER chatRowPadding CONSTANT)
    Q_PROPERTY(int visitorColumnWidth MEMBER visitorColumnWidth CONSTANT)
    Q_PROPERTY(int operatorColumnWidth MEMBER operatorColumnWidth CONSTANT)
    Q_PROPERTY(int rowAvatarRadius MEMBER rowAvatarRadius CONSTANT)
    Q_PROPERTY(int operatorAvatarRadius MEMBER operatorAvatarRadius CONSTANT)
    Q_PROPERTY(int operatorAvatarStep MEMBER operatorAvatarStep CONSTANT)
    Q_PROPERTY(int senderAvatarRadius MEMBER senderAvatarRadius CONSTANT)
    Q_PROPERTY(int messageBoxPadding MEMBER messageBoxPadding CONSTANT)
    Q_PROPERTY(int messageBoxRadius MEMBER messageBoxRadius CONSTANT)
    Q_PROPERTY(int badgeGap MEMBER badgeGap CONSTANT)
    Q_PROPERTY(int typingDotSize MEMBER typingDotSize CONSTANT)
    Q_PROPERTY(int typingCycleMs MEMBER typingCycleMs CONSTANT)
    Q_PROPERTY(int noChatsImageWidth MEMBER noChatsImageWidth CONSTANT)
    Q_PROPERTY(int noChatsFontSize MEMBER noChatsFontSize CONSTANT)
    Q_PROPERTY(int paneTitleFontSize MEMBER paneTitleFontSize CONSTANT)
    Q_PROPERTY(int pillHeight MEMBER pillHeight CONSTANT)
    Q_PROPERTY(int selectorColumnWidth MEMBER selectorColumnWidth CONSTANT)
    Q_PROPERTY(int selectorGap MEMBER selectorGap CONSTANT)
    Q_PROPERTY(int selectorBottomGap MEMBER selectorBottomGap CONSTANT)
    Q_PROPERTY(int selectorSpacing MEMBER selectorSpacing CONSTANT)
    Q_PROPERTY(int selectorButtonPadding MEMBER selectorButtonPadding CONSTANT)
    Q_PROPERTY(int selectorAvatarRadius MEMBER selectorAvatarRadius CONSTANT)
    Q_PROPERTY(int selectorNameMinWidth MEMBER selectorNameMinWidth CONSTANT)
    Q_PROPERTY(int selectorNameMaxWidth MEMBER selectorNameMaxWidth CONSTANT)
    Q_PROPERTY(int visitorTableMinWidth MEMBER visitorTableMinWidth CONSTANT)
    Q_PROPERTY(int visitorLocationWidth MEMBER visitorLocationWidth CONSTANT)
    Q_PROPERTY(int visitorPageWidth MEMBER visitorPageWidth CONSTANT)
    Q_PROPERTY(int visitorAboutWidth MEMBER visitorAboutWidth CONSTANT)
    Q_PROPERTY(int visitorLineGap MEMBER visitorLineGap CONSTANT)
    Q_PROPERTY(int visitorParamIndent MEMBER visitorParamIndent CONSTANT)
    Q_PROPERTY(int visitorIconSize MEMBER visitorIconSize CONSTANT)
    Q_PROPERTY(int visitorAvatarRadius MEMBER visitorAvatarRadius CONSTANT)
    Q_PROPERTY(int visitorCardGap MEMBER visitorCardGap CONSTANT)
    Q_PROPERTY(int visitorPillGap MEMBER visitorPillGap CONSTANT)
    Q_PROPERTY(QColor visitorTalked MEMBER visitorTalked CONSTANT)
    Q_PROPERTY(QColor visitorMessageCard MEMBER visitorMessageCard CONSTANT)
    // Lists: paginator, date range, widget chips, history and leads.
    Q_PROPERTY(QColor dialogBackdrop MEMBER dialogBackdrop CONSTANT)
    Q_PROPERTY(int paginatorButtonSize MEMBER paginatorButtonSize CONSTANT)
    Q_PROPERTY(qreal fadedDayOpacity MEMBER fadedDayOpacity CONSTANT)
    Q_PROPERTY(int paginatorSpacing MEMBER paginatorSpacing CONSTANT)
    Q_PROPERTY(int paginatorChevronSize MEMBER paginatorChevronSize CONSTANT)
    Q_PROPERTY(int dateSelectorSpacing MEMBER dateSelectorSpacing CONSTANT)
    Q_PROPERTY(int dateButtonHeight MEMBER dateButtonHeight CONSTANT)
    Q_PROPERTY(int dateButtonPadding MEMBER dateButtonPadding CONSTANT)
    Q_PROPERTY(int dateChevronPadding MEMBER dateChevronPadding CONSTANT)
    Q_PROPERTY(int dateChevronSize MEMBER dateChevronSize CONSTANT)
    Q_PROPERTY(int calendarWidth MEMBER calendarWidth CONSTANT)
    Q_PROPERTY(int calendarMinHeight MEMBER calendarMinHeight CONSTANT)
    Q_PROPERTY(int calendarRadius MEMBER calendarRadius CONSTANT)
    Q_PROPERTY(int widgetCardRadius MEMBER widgetCardRadius CONSTANT)
    Q_PROPERTY(int widgetCardPadding MEMBER widgetCardPadding CONSTANT)
    Q_PROPERTY(int widgetItemSpacing MEMBER widgetItemSpacing CONSTANT)
    Q_PROPERTY(int widgetScrollBarSpace MEMBER widgetScrollBarSpace CONSTANT)
    // The archived chat's continue strip, and the raised button's icon.
    Q_PROPERTY(int raisedButtonIconSize MEMBER raisedButtonIconSize CONSTANT)
    Q_PROPERTY(int raisedButtonIconGap MEMBER raisedButtonIconGap CONSTANT)
    Q_PROPERTY(int continueStripPadding MEMBER continueStripPadding CONSTANT)
    Q_PROPERTY(int dashLength MEMBER dashLength CONSTANT)
    Q_PROPERTY(int dashGap MEMBER dashGap CONSTANT)
    Q_PROPERTY(int filterListWidth MEMBER filterListWidth CONSTANT)
    Q_PROPERTY(int filterListMinHeight MEMBER filterListMinHeight CONSTANT)
    Q_PROPERTY(int filterListMaxHeight MEMBER filterListMaxHeight CONSTANT)
    Q_PROPERTY(int historyRowsMinWidth MEMBER historyRowsMinWidth CONSTANT)
    Q_PROPERTY(int leadTableMinWidth MEMBER leadTableMinWidth CONSTANT)
    Q_PROPERTY(int leadNumberWidth MEMBER leadNumberWidth CONSTANT)
    Q_PROPERTY(int leadTypeWidth MEMBER leadTypeWidth CONSTANT)
    Q_PROPERTY(int leadWidgetWidth MEMBER leadWidgetWidth CONSTANT)
    Q_PROPERTY(int leadDateWidth MEMBER leadDateWidth CONSTANT)
    Q_PROPERTY(int leadClientWidth MEMBER leadClientWidth CONSTANT)
    Q_PROPERTY(int leadVisitWidth MEMBER leadVisitWidth CONSTANT)
    Q_PROPERTY(int leadLineSpacing MEMBER leadLineSpacing CONSTANT)

    // Emoji picker.
    Q_PROPERTY(QColor emojiPickerBackground MEMBER emojiPickerBackground CONSTANT)
    Q_PROPERTY(QColor emojiEmptyRecents MEMBER emojiEmptyRecents CONSTANT)
    Q_PROPERTY(int emojiPickerSize MEMBER emojiPickerSize CONSTANT)
    Q_PROPERTY(int emojiTabBarHeight MEMBER emojiTabBarHeight CONSTANT)
    Q_PROPERTY(int emojiPictureSize MEMBER emojiPictureSize CONSTANT)
    Q_PROPERTY(int emojiToneMark MEMBER emojiToneMark CONSTANT)
    Q_PROPERTY(int emojiToneBarPadding MEMBER emojiToneBarPadding CONSTANT)
    Q_PROPERTY(int emojiEmptyRecentsPointSize MEMBER emojiEmptyRecentsPointSize CONSTANT)
    Q_PROPERTY(int emojiTabAnimationMs MEMBER emojiTabAnimationMs CONSTANT)
    // Text selected across messages: light enough to read on both sides' bubbles.
    Q_PROPERTY(QColor messageSelection MEMBER messageSelection CONSTANT)
    // Quick-replies panel, chat info panel, send-to-CRM dialog.
    Q_PROPERTY(QColor quickPanel MEMBER quickPanel CONSTANT)
    Q_PROPERTY(QColor quickHint MEMBER quickHint CONSTANT)
    Q_PROPERTY(QColor quickHighlight MEMBER quickHighlight CONSTANT)
    Q_PROPERTY(QColor saveGreen MEMBER saveGreen CONSTANT)
    Q_PROPERTY(QColor saveGreenLight MEMBER saveGreenLight CONSTANT)
    Q_PROPERTY(QColor errorRedLight MEMBER errorRedLight CONSTANT)
    Q_PROPERTY(QColor darkNavyDisabled MEMBER darkNavyDisabled CONSTANT)
    Q_PROPERTY(QColor lightButton MEMBER lightButton CONSTANT)
    Q_PROPERTY(QColor infoCard MEMBER infoCard CONSTANT)
    Q_PROPERTY(int quickPanelMaxHeight MEMBER quickPanelMaxHeight CONSTANT)
    Q_PROPERTY(int quickHeaderHeight MEMBER quickHeaderHeight CONSTANT)
    Q_PROPERTY(int quickRowHeight MEMBER quickRowHeight CONSTANT)
    Q_PROPERTY(int quickHintIconSize MEMBER quickHintIconSize CONSTANT)
    Q_PROPERTY(int quickFooterGap MEMBER quickFooterGap CONSTANT)
    Q_PROPERTY(int quickScopeMenuWidth MEMBER quickScopeMenuWidth CONSTANT)
    Q_PROPERTY(int infoPanelWidth MEMBER infoPanelWidth CONSTANT)
    Q_PROPERTY(int infoButtonWidth MEMBER infoButtonWidth CONSTANT)
    Q_PROPERTY(int infoButtonHeight MEMBER infoButtonHeight CONSTANT)
    Q_PROPERTY(int infoAvatarRadius MEMBER infoAvatarRadius CONSTANT)
    Q_PROPERTY(int infoIconSize MEMBER infoIconSize CONSTANT)
    Q_PROPERTY(int infoPadding MEMBER infoPadding CONSTANT)
    Q_PROPERTY(int crmDialogWidth MEMBER crmDialogWidth CONSTANT)
    Q_PROPERTY(int crmTitleSize MEMBER crmTitleSize CONSTANT)
public:
    using QObject::QObject;

    // Members are initialized in the order of their declaration, so primary, accent, text, grey,
    // errorRed, white, pageBackground and black must stay above the members copied from them. With
    // accent moved below appBarIcon, for example, appBarIcon would copy a colour that has not been
    // constructed yet. The three numbers are red, green and blue from 0 to 255; the alpha left out
    // here defaults to 255, fully opaque.
    const QColor primary{0x24, 0x26, 0x3F};
    const QColor secondary{0x03, 0xDA, 0xC6};
    // Separate from errorRed below, which is the one inputBorderError copies; changing this value
    // leaves that border alone.
    const QColor error{0xB0, 0x00, 0x20};

    // appBarIcon, raisedButtonBackground, inputBorderFocused, checkFill, selectedControl and
    // bubbleOperator copy this blue and change with it. quickHighlight repeats its channels in
    // numbers and messageSelection is a tint of it, so those two have to be changed by hand to
    // keep matching.
    const QColor accent{0x00, 0x7A, 0xFF};
    // The same channels as primary, but written out again. A change to primary alone reaches
    // plainButtonText, composerButtonActive, sidebarBackground and quickPanel, while appBarTitle
    // and tabLabel follow this one.
    const QColor text{0x24, 0x26, 0x3F};
    const QColor grey{0x8A, 0x8A, 0x8F};
    const QColor errorRed{0xFC, 0x5C, 0x52};
    // Copied both as a fill (inputFill, messageArea, infoCard) and as a foreground
    // (raisedButtonText, checkMark, sidebarText), so darkening it to soften the fills also lowers
    // the contrast of the texts and marks.
    const QColor white{0xFF, 0xFF, 0xFF};

    // menuBackground and pillBackground copy this; lightButton has the same channels in its own
    // numbers and stays behind if this changes.
    const QColor pageBackground{0xEC, 0xEF, 0xF4};
    const QColor appBarBackground{0xF2, 0xF2, 0xF2};
    const QColor appBarIcon = accent;
    const QColor appBarTitle = text;
    const int appBarTitleSize = 20;
    // On the Qt 6 font scale from 1 to 1000, 500 is Font.Medium, between Normal (400) and DemiBold
    // (600).
    const int appBarTitleWeight = 500;

    const QColor raisedButtonText = white;
    const QColor raisedButtonBackground = accent;
    const int raisedButtonRadius = 6;
    const QColor plainButtonText = primary;
    const int plainButtonRadius = 8;

    const QColor tabLabel = text;

    const QColor inputFill = white;
    const int inputRadius = 8;
    const QColor inputBorder = grey;
    const QColor inputBorderFocused = accent;
    const QColor inputBorderError = errorRed;

    const QColor checkFill = accent;
    const QColor checkMark = white;
    const QColor selectedControl = accent;

    const QColor black{0x00, 0x00, 0x00};
    const QColor onlineDot{0x4C, 0xAF, 0x50};
    const QColor blueGrey{0x60, 0x7D, 0x8B};
    const QColor lightBorder{0xE0, 0xE0, 0xE0};
    const QColor closeButton{0xF4, 0x43, 0x36};
    const QColor darkButton{0x04, 0x05, 0x27};
    const QColor menuBackground = pageBackground;
    const QColor viewerBackdrop = black;
    const int controlRadius = 4;
    const int badgeRadius = 8;
    const int badgeFontSize = 13;
    const int outlinedBadgeFontSize = 12;
    const int captionFontSize = 12;
    const int smallFontSize = 13;
    const int bodyFontSize = 14;
    const int onlineDotSize = 10;
    const int hairline = 1;
    const int thinBorder = 2;
    const int menuPadding = 8;
    const int inputPadding = 14;
    const int viewerMargin = 20;
    // With 6 of padding on each side, 34 by 32 leaves 22 by 20, so an icon of viewerIconSize (18)
    // fits both ways; a padding of 8 would leave only 16 in height.
    const int viewerButtonWidth = 34;
    const int viewerButtonHeight = 32;
    const int viewerButtonPadding = 6;
    const int viewerIconSize = 18;
    const int springBackMs = 500;
    const QColor bubbleOperator = accent;
    // White text that reads well on bubbleOperator would almost vanish on this pale blue, where
    // its contrast is only about 1.2 to 1, so the text colour has to be chosen for each kind of
    // bubble.
    const QColor bubbleVisitor{0xDC, 0xEB, 0xFF};
    const QColor bubbleNotice{0xF0, 0xF6, 0xFF};
    // visitorTalked and saveGreen hold the same green as separate values; change them too if the
    // three are to stay alike.
    const QColor readTick{0x34, 0xC7, 0x59};
    const QColor messageArea = white;
    const QColor datePill{0xE5, 0xE9, 0xF0};
    const QColor composerButton{0xEE, 0xEF, 0xF2};
    const QColor composerButtonActive = primary;
    const QColor divider{0xE0, 0xE3, 0xE8};
    const int messageTextSize = 15;
    const int messageSmallSize = 13;
    const int messageInfoSize = 11;
    const int messageTypingSize = 14;
    // The window's own quit button sits over the bottom-right corner of every page: no larger
    // than its icon, so it never covers a control of the page (the composer's send button).
    const int quitButtonSize = 24;
    // Square content inset by bubblePadding (10) clears this rounded corner: on the diagonal the
    // arc cuts in by 12 × (1 - 0.707), about 3.5 from each side. A larger radius needs a check
    // against the padding; it would take a radius of about 34 to reach 10.
    const int bubbleRadius = 12;
    const int bubblePadding = 10;
    const int runGap = 18;
    const int messageGap = 4;
    // Avatar sizes are given as radii, so a layout has to reserve twice the number: 24 for this
    // one and 44 for noteAvatarRadius (22).
    const int messageAvatarRadius = 12;
    const int noteAvatarRadius = 22;
    const int composerButtonSize = 34;
    const int attachmentStripHeight = 80;
    const int attachmentThumb = 70;
    const int fileIconWidth = 24;
    const int fileIconHeight = 36;
    const int ratingImageHeight = 30;
    const int emailDialogWidth = 400;
    const int sendTypeCardWidth = 250;
    const int sendTypeCardHeight = 140;
    // Workspace: home shell, sidebar, chat list.
    const QColor sidebarBackground = primary;
    const QColor sidebarText = white;
    // The fourth number is alpha and comes last here, whereas a QML colour string such as
    // #99FFFFFF puts it first. 0x99 is 153 of 255, or 60 percent, so over sidebarBackground the
    // white comes out near A7 A8 B2 and shifts with that background.
    const QColor sidebarTextDim{0xFF, 0xFF, 0xFF, 0x99};
    // 0x1F is 31 of 255, about 12 percent white: over sidebarBackground (24 26 3F) it gives about
    // 3F 40 56, a slightly lighter navy. Over a white surface it would not show at all.
    const QColor sidebarActiveBackground{0xFF, 0xFF, 0xFF, 0x1F};
    const QColor sidebarLightBadge{0xE3, 0xEA, 0xF5};
    const QColor rowUnread{0xE8, 0xF1, 0xFF};
    // Paler than rowUnread, and both are opaque: painted over an unread row, this colour replaces
    // the unread tint and does not mix with it.
    const QColor rowHover{0xF2, 0xF7, 0xFF};
    const QColor messagesBadge{0x9F, 0xB8, 0xD9};
    const QColor noChatsText{0xC4, 0xC8, 0xD0};
    const QColor presenceDot{0x4C, 0xAF, 0x50};
    // Equal to lightBorder, and not the same as divider above, which is slightly blue (E0 E3 E8);
    // the three are set independently.
    const QColor dividerColor{0xE0, 0xE0, 0xE0};
    const QColor pillBackground = pageBackground;
    const int presenceBorder = 2;
    const int dividerWidth = 1;
    // These three sizes equal captionFontSize, smallFontSize and bodyFontSize (12, 13, 14) but are
    // separate numbers, so the workspace can be scaled without the common controls, and a change
    // meant for both has to be made twice.
    const int workspaceCaptionSize = 12;
    const int workspaceSmallSize = 13;
    const int workspaceBodySize = 14;
    const int sidebarOpenWidth = 260;
    // Between two paddings of sidebarPadding (12) this leaves 60 - 24 = 36, exactly the diameter
    // of an avatar of ownAvatarRadius (18). A larger avatar or padding needs a wider closed
    // sidebar. The open width leaves 260 - 24 = 236, room for the logo's 120.
    const int sidebarClosedWidth = 60;
    const int sidebarPadding = 12;
    const int sidebarLogoWidth = 120;
    const int menuEntryHeight = 44;
    const int menuIconSize = 20;
    const int counterDotSize = 8;
    const int operatorRowHeight = 52;
    const int sidebarOperatorAvatarRadius = 20;
    const int ownAvatarRadius = 18;
    const int ownMenuWidth = 200;
    const int messageMenuWidth = 200;
    const int statusMarkSize = 14;
    const int fadeInMs = 250;
    const int placeholderFontSize = 20;
    const int workspaceMargin = 20;
    const int tabBadgeGap = 6;
    const int chatListWideWidth = 1300;
    const int chatTableRadius = 12;
    const int chatTableHeaderHeight = 40;
    // Less chatRowPadding (10) above and below, 53 remains; an avatar of rowAvatarRadius (22)
    // takes 44 of it and leaves 9 to spare.
    const int chatRowHeight = 73;
    const int chatRowPadding = 10;
    const int visitorColumnWidth = 250;
    const int operatorColumnWidth = 110;
    const int rowAvatarRadius = 22;
    const int operatorAvatarRadius = 16;
    // Equal to operatorAvatarRadius, which is half an avatar's width, so avatars set this far
    // apart cover each other by half. A group of n is 32 + 16 × (n - 1) wide: three take 64, five
    // take 96, and six would take 112, more than operatorColumnWidth (110).
    const int operatorAvatarStep = 16;
    const int senderAvatarRadius = 14;
    const int messageBoxPadding = 4;
    const int messageBoxRadius = 8;
    const int badgeGap = 4;
    const int typingDotSize = 10;
    const int typingCycleMs = 1400;
    const int noChatsImageWidth = 200;
    const int noChatsFontSize = 24;
    const int paneTitleFontSize = 16;
    const int pillHeight = 36;
    const int selectorColumnWidth = 260;
    const int selectorGap = 20;
    const int selectorBottomGap = 16;
    const int selectorSpacing = 8;
    const int selectorButtonPadding = 6;
    const int selectorAvatarRadius = 16;
    const int selectorNameMinWidth = 50;
    const int selectorNameMaxWidth = 150;
    // The fixed widths below, 280 for location, 200 for page and 280 for about, add up to 760, so
    // 240 remains at this minimum for everything else in a row. Widening one of them takes from
    // that remainder unless this grows too.
    const int visitorTableMinWidth = 1000;
    const int visitorLocationWidth = 280;
    const int visitorPageWidth = 200;
    const int visitorAboutWidth = 280;
    const int visitorLineGap = 10;
    // The sum of visitorIconSize (16) and visitorLineGap (10), which lines text up with text that
    // follows an icon and that gap. It is a plain number, so it does not follow if either of them
    // changes.
    const int visitorParamIndent = 26;
    const int visitorIconSize = 16;
    const int visitorAvatarRadius = 12;
    const int visitorCardGap = 8;
    const int visitorPillGap = 8;
    const QColor visitorTalked{0x34, 0xC7, 0x59};
    const QColor visitorMessageCard{0xE8, 0xF1, 0xFF};
    // Lists: paginator, date range, widget chips, history and leads.
    const QColor dialogBackdrop{0x00, 0x00, 0x00, 0x8A};
    const int paginatorButtonSize = 40;
    // A fraction from 0 (invisible) to 1 (opaque), hence qreal where the sizes are int; stored as
    // an int it would be cut to 0. Set as an item's opacity in QML, it also fades that item's
    // children.
    const qreal fadedDayOpacity = 0.35;
    const int paginatorSpacing = 2;
    const int paginatorChevronSize = 18;
    const int dateSelectorSpacing = 10;
    const int dateButtonHeight = 34;
    const int dateButtonPadding = 12;
    const int dateChevronPadding = 8;
    const int dateChevronSize = 22;
    const int calendarWidth = 325;
    const int calendarMinHeight = 410;
    const int calendarRadius = 10;
    const int widgetCardRadius = 6;
    const int widgetCardPadding = 20;
    const int widgetItemSpacing = 8;
    const int widgetScrollBarSpace = 10;
    const int raisedButtonIconSize = 16;
    const int raisedButtonIconGap = 6;
    const int continueStripPadding = 12;
    // One dash and one gap repeat every 3 + 2 = 5, so a side of 100 holds 20 dashes; a side that
    // is no multiple of 5 ends in a partial step.
    const int dashLength = 3;
    const int dashGap = 2;
    const int filterListWidth = 200;
    const int filterListMinHeight = 10;
    const int filterListMaxHeight = 400;
    const int historyRowsMinWidth = 700;
    // The lead column widths below add up to 55 + 90 + 110 + 120 + 200 + 320 = 895, which leaves
    // 305 at this minimum for other columns, gaps and margins. Keep the sum below it when a column
    // is widened.
    const int leadTableMinWidth = 1200;
    const int leadNumberWidth = 55;
    const int leadTypeWidth = 90;
    const int leadWidgetWidth = 110;
    const int leadDateWidth = 120;
    const int leadClientWidth = 200;
    const int leadVisitWidth = 320;
    const int leadLineSpacing = 10;

    const QColor emojiPickerBackground{0xEB, 0xEF, 0xF2};
    // Black at 0x42, 66 of 255 or about 26 percent. Over emojiPickerBackground it gives about AE
    // B1 B3, a faint grey that depends on the background it is drawn on.
    const QColor emojiEmptyRecents{0x00, 0x00, 0x00, 0x42};
    const int emojiPickerSize = 300;
    const int emojiTabBarHeight = 46;
    const int emojiPictureSize = 25;
    const int emojiToneMark = 8;
    const int emojiToneBarPadding = 4;
    // Meant as points, not pixels, so it belongs on font.pointSize: at 96 dots per inch 20 points
    // are about 27 pixels, and at 72 they are 20.
    const int emojiEmptyRecentsPointSize = 20;
    const int emojiTabAnimationMs = 300;
    // An opaque tint that equals accent at 30 percent over white: red 255 - 0.3 × 255 = 179 (B3),
    // green 255 - 0.3 × 133 = 215 (D7), blue 255. Being opaque, it looks the same on each bubble
    // colour, but it also hides what is painted beneath it, so it has to be drawn under the text.
    const QColor messageSelection{0xB3, 0xD7, 0xFF};
    // Quick-replies panel, chat info panel, send-to-CRM dialog.
    const QColor quickPanel = primary;
    // White at 0xB3, 179 of 255 or about 70 percent: over quickPanel it gives about BE BE C6,
    // dimmer than full white and brighter than sidebarTextDim on the same navy.
    const QColor quickHint{0xFF, 0xFF, 0xFF, 0xB3};
    // The channels of accent at 0x33, 51 of 255 or 20 percent. Over quickPanel it gives about 1D
    // 37 65, so the panel's own colour still dominates.
    const QColor quickHighlight{0x00, 0x7A, 0xFF, 0x33};
    const QColor saveGreen{0x34, 0xC7, 0x59};
    // Opaque, and close to saveGreen at 36 percent over white. It is not computed from saveGreen,
    // so a new green needs a new light shade as well.
    const QColor saveGreenLight{0xB5, 0xEA, 0xC3};
    // Matches one third of errorRed over white: green 255 - 163 / 3 is about 201 (C9) and blue 255
    // - 173 / 3 about 197 (C5). Recompute it when errorRed changes.
    const QColor errorRedLight{0xFE, 0xC9, 0xC5};
    // The channels of primary at 0x4D, 77 of 255 or about 30 percent. Unlike the two light shades
    // above it is translucent, so it gives about BD BD C5 on white but disappears on a surface
    // painted in primary.
    const QColor darkNavyDisabled{0x24, 0x26, 0x3F, 0x4D};
    const QColor lightButton{0xEC, 0xEF, 0xF4};
    const QColor infoCard = white;
    // Room for seven full rows: quickHeaderHeight 32, seven times quickRowHeight 37 and
    // quickFooterGap 8 make 32 + 259 + 8 = 299. An eighth row would bring it to 336, so longer
    // lists have to scroll. Raising the row height to 38 already takes seven rows to 306, past the
    // limit.
    const int quickPanelMaxHeight = 300;
    const int quickHeaderHeight = 32;
    const int quickRowHeight = 37;
    const int quickHintIconSize = 16;
    const int quickFooterGap = 8;
    const int quickScopeMenuWidth = 280;
    const int infoPanelWidth = 400;
    const int infoButtonWidth = 34;
    const int infoButtonHeight = 32;
    const int infoAvatarRadius = 24;
    const int infoIconSize = 18;
    const int infoPadding = 16;
    const int crmDialogWidth = 400;
    const int crmTitleSize = 16;
};
