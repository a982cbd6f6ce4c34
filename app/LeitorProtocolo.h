#pragma once
// What the data module needs of the transmitter's protocol files to store a
// protocol left pending by an earlier transmission. The program installs the
// transmitter driver behind it; the data module knows nothing of the driver.
#include "platform/rtl/DateTime.h"

#include <QString>

class ILeitorProtocolo {
public:
    virtual ~ILeitorProtocolo() = default;

    // Loads the protocol file of that name from the transmitter's protocol
    // directory. Raises Exception when it is missing or cannot be stored (a
    // refused file is set aside by the reader, so it no longer blocks).
    virtual void LeProtocolo(const QString& nome) = 0;

    // Of the protocol loaded: the operator's code, the date and sequence of
    // the communication it belongs to, and the protocol number to store.
    virtual QString operadora() const = 0;
    virtual TDateTime DataComunicadoProtocolo() const = 0;
    virtual int SequenciaComunicadoProtocolo() const = 0;
    virtual QString NumeroProtocolo() const = 0;

    // Removes the protocol file once it has been stored.
    virtual void ApagaProtocolo(const QString& nome) = 0;
};
