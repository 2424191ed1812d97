/*
 * Turns the held page of leads into display text and links, worked out afresh on each data() call
 * and never stored per row. setLeads swaps the page and its starting number inside one model
 * reset. Absent fields come out as empty strings, and the link roles pass raw field text through
 * the static helpers, which answer with an empty string when the text fails their checks. Date
 * texts depend on m_time at the moment of the call.
 */
#include "screens_desktop/lead/list/LeadListModel.h"

#include <QRegularExpression>
#include <QUrl>

#include "core/language/LocaleKeys.h"
#include "core/util/date/Date.h"
#include "core/util/date/DatePattern.h"
#include "core/util/helpers/PhoneHelpers.h"
#include "core/util/helpers/UrlLauncher.h"

namespace {

QString valueOrEmpty(const std::optional<QString>& value) {
    return value.value_or(QString());
}

}  // namespace

LeadListModel::LeadListModel(TimeSource& time, QObject* parent)
    : QAbstractListModel(parent), m_time(time) {}

// A date field as the table shows it; a text that is no date shows as received.
QString LeadListModel::dateText(const std::optional<QString>& value) const {
    // The empty result lets VisitTextRole leave out its whole phrase instead of showing a label
    // with no date.
    if (!value || value->isEmpty())
        return {};
    try {
        return humanizeDate(*value, {}, {}, DateContext::current(m_time));
    } catch (const DateParseError&) {
        return *value;
    }
}

int LeadListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_leads.size());
}

QHash<int, QByteArray> LeadListModel::roleNames() const {
    return {
        {NumberRole, "number"},
        {TypeTextRole, "typeText"},
        {ContactTypeRole, "contactType"},
        {WidgetNameRole, "widgetName"},
        {MessageRole, "message"},
        {DateTextRole, "dateText"},
        {ClientNameRole, "clientName"},
        {PhoneTextRole, "phoneText"},
        {PhoneLinkRole, "phoneLink"},
        {EmailRole, "email"},
        {EmailLinkRole, "emailLink"},
        {PlaceRole, "place"},
        {PageRole, "page"},
        {PageLinkRole, "pageLink"},
        {IpRole, "ip"},
        {ReferrerHostRole, "referrerHost"},
        {ReferrerLinkRole, "referrerLink"},
        {VisitTextRole, "visitText"},
        {SummaryRole, "summary"},
    };
}

QVariant LeadListModel::data(const QModelIndex& index, int role) const {
    // Everything below relies on this check: it turns away an invalid index, one from another
    // model, one with a parent, or a row past the end, which at() does not tolerate.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const api::OfflineMessage& lead = m_leads.at(index.row());
    switch (role) {
        case NumberRole:
            // Numbering runs on across pages: with m_firstNumber 21, row 4 shows №25.
            return QStringLiteral("№") + QString::number(m_firstNumber + index.row());
        case TypeTextRole:
            // ContactTypeRole tests the same value, so the label and the flag must change
            // together.
            return lead.typeForm() == u"lead" ? LocaleKeys::contact() : LocaleKeys::lead();
        case ContactTypeRole:
            return lead.typeForm() == u"lead";
        case WidgetNameRole:
            return valueOrEmpty(lead.chatWidgetName());
        case MessageRole:
            return valueOrEmpty(lead.message());
        case DateTextRole:
            return dateText(lead.createdAt());
        case ClientNameRole: {
            const QString name = valueOrEmpty(lead.name());
            // A name that is present but empty also falls back to the visitor's name.
            return name.isEmpty() ? valueOrEmpty(lead.visitorName()) : name;
        }
        case PhoneTextRole:
            // Only the text goes through maskPhone; PhoneLinkRole starts from the phone as
            // received.
            return lead.phone() && !lead.phone()->isEmpty() ? maskPhone(lead.phone()) : QString();
        case PhoneLinkRole:
            return phoneLink(valueOrEmpty(lead.phone()));
        case EmailRole:
            return valueOrEmpty(lead.email());
        case EmailLinkRole:
            return emailLink(valueOrEmpty(lead.email()));
        case PlaceRole:
            return valueOrEmpty(lead.ipPlace());
        case PageRole:
            return valueOrEmpty(lead.url());
        case PageLinkRole:
            return webLink(valueOrEmpty(lead.url()));
        case IpRole:
            return valueOrEmpty(lead.visitIp());
        case ReferrerHostRole:
            // The line needs both the host and the full address.
            return lead.referrer() && !lead.referrer()->isEmpty()
                       ? valueOrEmpty(lead.referrerHost())
                       : QString();
        case ReferrerLinkRole:
            return webLink(valueOrEmpty(lead.referrer()));
        case VisitTextRole: {
            const QString when = dateText(lead.vistiCreatedAt());
            return when.isEmpty() ? QString() : LocaleKeys::cameToSite() + u' ' + when;
        }
        case SummaryRole: {
            QStringList parts;
            for (const int part :
                 {NumberRole, ClientNameRole, PhoneTextRole, EmailRole, MessageRole}) {
                const QString text = data(index, part).toString();
                if (!text.isEmpty())
                    parts.append(text);
            }
            return parts.join(QStringLiteral(", "));
        }
        default:
            return {};
    }
}

void LeadListModel::setLeads(const QList<api::OfflineMessage>& leads, int firstNumber) {
    // Compared before the assignment, after which the sizes would be equal. A new page of the same
    // length resets the rows without emitting countChanged.
    const bool countChanges = leads.size() != m_leads.size();
    beginResetModel();
    m_leads = leads;
    m_firstNumber = firstNumber;
    endResetModel();
    if (countChanges)
        emit countChanged();
}

QString LeadListModel::phoneLink(const QString& phone) {
    // Digits with the usual separators, and at least three digits.
    static const QRegularExpression shape(QStringLiteral("^\\+?[0-9 ()\\-.]+$"));
    const QString trimmed = phone.trimmed();
    // The pattern alone would accept "---", so the digits are counted too: "12" fails and "+1 (23)
    // 45" passes.
    if (!shape.match(trimmed).hasMatch() || trimmed.count(QRegularExpression("[0-9]")) < 3)
        return {};
    // The listed characters stay as they are and a space is encoded: "+1 (23) 45" gives
    // "tel:+1%20(23)%2045".
    return QStringLiteral("tel:") + QString::fromLatin1(QUrl::toPercentEncoding(trimmed, "+-.()"));
}

QString LeadListModel::emailLink(const QString& email) {
    // One "@" between a local part and a dotted domain, with no blanks, quotes or separators
    // that would change what the link does.
    static const QRegularExpression shape(
        QStringLiteral("^[^\\s@<>()\\[\\]\\\\,;:\"?&#%/]+@[^\\s@<>()\\[\\]\\\\,;:\"?&#%/]+"
                       "\\.[^\\s@<>()\\[\\]\\\\,;:\"?&#%/.]+$"));
    const QString trimmed = email.trimmed();
    if (!shape.match(trimmed).hasMatch())
        return {};
    return QStringLiteral("mailto:") +
           QString::fromLatin1(QUrl::toPercentEncoding(trimmed, "@.+-_"));
}

QString LeadListModel::webLink(const QString& address) {
    if (address.isEmpty())
        return {};
    const QUrl url = UrlLauncher::urlFromText(address);
    const QString scheme = url.scheme().toLower();
    // The scheme is tested on the parsed URL, not on the raw text, and canOpenUrl must agree as
    // well.
    if ((scheme != u"http" && scheme != u"https") || !UrlLauncher::canOpenUrl(url))
        return {};
    // The encoded form can be spelled differently from the text that PageRole shows.
    return url.toString(QUrl::FullyEncoded);
}
