#include "app/tour_model.h"

#include "app/qt_text.h"
#include "core/ui/dashboard.h"

namespace tidewell::app {

TourModel::TourModel(HostPort& host, QObject* parent) : QObject(parent), host_(host) { follow(host_.snapshot()); }

// The sheet is one view: it is told of a change only when something it shows moved (the
// dashboard's countdown, for one, is not on it).
void TourModel::follow(const HostSnapshot& now) {
    now_ = now;
    published_.publish(*this);
}

const tidewell::HostTour& TourModel::tour() const {
    // Read while closed, the sheet's texts are those of its welcome page.
    static const tidewell::HostTour closed;
    return tour_ ? *tour_ : closed;
}

int TourModel::page() const { return int(tour().page); }
int TourModel::step() const { return int(tidewell::HostTour::step(tour().page)); }
QString TourModel::stepLine() const { return qtext(tour().stepLine()); }
QString TourModel::dismissLabel() const { return qtext(tour().dismissLabel()); }
bool TourModel::showsBack() const { return tour().showsBack(); }
QString TourModel::title() const { return qtext(tidewell::HostTour::title(tour().page)); }
int TourModel::rightHeight() const { return tour().rightColumnHeight(); }
bool TourModel::showsSummary() const { return tour().showsSummary(); }
QString TourModel::summary() const { return qtext(tidewell::readiness(now_.state).summary()); }
bool TourModel::anyReady() const { return tidewell::readiness(now_.state).anyReady(); }
bool TourModel::showsNote() const { return tour().showsNote(now_.state); }

QVariantMap TourModel::screenGrant() const { return rowMap(tour().grant(tidewell::HostGrant::screen, now_.state)); }
QVariantMap TourModel::inputGrant() const { return rowMap(tour().grant(tidewell::HostGrant::input, now_.state)); }
bool TourModel::inputToggleEnabled() const { return tidewell::HostTour::inputToggleEnabled(now_.state); }
QString TourModel::hint() const { return qtext(tour().hint(now_.state).text); }

QString TourModel::hintStyle() const {
    switch (tour().hint(now_.state).style) {
    case tidewell::HintStyle::callout: return "callout";
    case tidewell::HintStyle::plain: return "plain";
    case tidewell::HintStyle::secondary: break;
    }
    return "secondary";
}

bool TourModel::showsRouteField() const { return tidewell::HostTour::showsRouteField(now_.state); }
QString TourModel::route() const { return qtext(now_.route); }

QStringList TourModel::pairingLines() const {
    return {qtext(tidewell::HostTour::pairingLine(1, now_.state)), qtext(tidewell::HostTour::pairingLine(2, now_.state)),
            qtext(tidewell::HostTour::pairingLine(3, now_.state))};
}

QString TourModel::issueLine() const {
    const auto line = tidewell::HostTour::issueLine(now_.state);
    return line ? qtext(*line) : QString();
}

QString TourModel::primaryTitle() const { return qtext(tour().primaryTitle(now_.state)); }
bool TourModel::primaryEnabled() const { return tour().primaryEnabled(now_.state); }

void TourModel::show(int page) {
    if (page < 1 || page > 3) return;
    tour_.emplace(tidewell::HostTour::Page(page));
    // Asked for, the sheet opens even when the model already counted it open.
    if (!published_.publish(*this)) emit changed();
}

void TourModel::dismiss() {
    if (!tour_) return;
    tour_.reset();
    published_.publish(*this);
    emit dismissed();
}

void TourModel::advance() {
    if (!tour_) return;
    const bool close = tour_->advance(*this);
    if (close) return dismiss();
    follow(host_.snapshot());
}

void TourModel::back() {
    if (!tour_) return;
    tour_->back();
    published_.publish(*this);
}

void TourModel::pressGrant(int grant) {
    if (!tour_) return;
    const tidewell::HostGrant which = grant == 0 ? tidewell::HostGrant::screen : tidewell::HostGrant::input;
    const tidewell::GrantPress press = tour_->press(which);
    published_.publish(*this);
    // Where no settings program can grant it, asking again is all there is: the hint says why.
    if (press == tidewell::GrantPress::openSettings && tidewell::settingsCanGrant(which, now_.state)) emit settingsWanted(grant);
    else emit permissionAsked(grant);
}

// Actions only ask the controller; its change notification brings the new state.
void TourModel::setAllowed(bool on) { host_.setAllowed(on); }
void TourModel::setRoute(const QString& route) { host_.setRoute(route.toStdString()); }

void TourModel::chooseDisplay(int index) {
    if (index >= 0 && std::size_t(index) < now_.screens.size())
        host_.setDisplay(now_.screens[std::size_t(index)].id);
}

}  // namespace tidewell::app
