#ifndef TARN_CRANEGENERICATTITUDE_H
#define TARN_CRANEGENERICATTITUDE_H

#include <QtGlobal>

// Where a crane's jib, trolley and hook are: slewing in degrees, luffing (trolley travel) and
// hoisting (hook height) in metres. NaN marks a value that is not known.
class CraneGenericAttitude
{
public:
    CraneGenericAttitude()
        : CraneGenericAttitude(qQNaN(), qQNaN(), qQNaN())
    {}
    CraneGenericAttitude(const double &slewing, const double &luffing, const double &hoisting)
        : _slewing(slewing)
        , _luffing(luffing)
        , _hoisting(hoisting)
    {}
    CraneGenericAttitude(const CraneGenericAttitude &) = default;
    CraneGenericAttitude(CraneGenericAttitude &&) = default;
    CraneGenericAttitude &operator=(const CraneGenericAttitude &) = default;
    CraneGenericAttitude &operator=(CraneGenericAttitude &&) = default;

    // No attitude at all: every value unknown.
    bool isNull() const { return qIsNaN(_slewing) && qIsNaN(_luffing) && qIsNaN(_hoisting); }

    const double &slewing() const { return _slewing; }
    const double &luffing() const { return _luffing; }
    const double &hoisting() const { return _hoisting; }
    void setSlewing(const double &value) { _slewing = value; }
    void setLuffing(const double &value) { _luffing = value; }
    void setHoisting(const double &value) { _hoisting = value; }

private:
    double _slewing;
    double _luffing;
    double _hoisting;
};

#endif // TARN_CRANEGENERICATTITUDE_H
